// SPDX-License-Identifier: MIT
#include "core/logic/logic_acquisition.h"

#include "core/scope/acquisition.h"

namespace orv {

LogicTriggerPoint logic_trigger_point(double, double, int32_t, uint32_t) { return {}; }
int logic_pattern_shift(uint32_t, int16_t, int16_t) { return -1; }
int logic_trigger_channel(const LogicSettings& s) { return (s.external_clock == 1 || s.trigger_source == 1) ? 1 : 0; }

LogicAcquisition::LogicAcquisition(Scope& scope, LogicFrameAccess frame) : scope_(scope), frame_(frame) {}

bool LogicAcquisition::apply_logic_settings() { return true; }
bool LogicAcquisition::send_leave_sequence() { return true; }
bool LogicAcquisition::enter_logic_mode() { return true; }
void LogicAcquisition::enter_logic_demo() {}
bool LogicAcquisition::leave_logic_mode() { return true; }
bool LogicAcquisition::reenter_after_connection() { return apply_logic_settings(); }
bool LogicAcquisition::run_key(RunMode, std::optional<double>) { return true; }
bool LogicAcquisition::zoom_in() { return false; }
bool LogicAcquisition::zoom_out() { return false; }
bool LogicAcquisition::place_trigger(std::optional<double>) { return apply_logic_settings(); }
void LogicAcquisition::handle_packet() { frame_.release_packet_buffer(); }
void LogicAcquisition::handle_logic_block_packet() {}
void LogicAcquisition::handle_logic_stream_packet() {}

} // namespace orv
