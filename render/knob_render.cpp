// SPDX-License-Identifier: MIT
#include "render/knob_render.h"

#include "core/logic/logic_rates.h"
#include "core/scope/tables.h"
#include "render/colour.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orv::render {
namespace {

constexpr double kNeedleHalfWidth = 0.09;
const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);   // 0xFF0000 in the stored colour order
const QColor kRed(255, 0, 0);    // 0x0000FF
const QColor kGrey(128, 128, 128);
const QColor kWhite(255, 255, 255);

QPointF polar(double c, double radius, double angle) {
    return {c + radius * std::cos(angle), c - radius * std::sin(angle)};
}

// Two thin wedges through the centre: the far tip opposite the pointer keeps the needle balanced.
void needle(QPainter& p, double c, double radius, double angle) {
    const auto near = [&](double a) { return polar(c, radius, a); };
    const auto far = [&](double a) { return polar(c, radius, a + M_PI); };
    const QPointF path[] = {far(angle - kNeedleHalfWidth), far(angle + kNeedleHalfWidth),
                            near(angle - kNeedleHalfWidth), near(angle + kNeedleHalfWidth),
                            far(angle - kNeedleHalfWidth)};
    p.setPen(QPen(kBlue, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(path, 5);
}

void dots(QPainter& p, double c, double dot_radius, double angle) {
    p.setPen(QPen(kBlue, 1));
    p.drawEllipse(QPointF(c, c), 2, 2);
    p.setPen(QPen(kRed, 2));
    p.drawEllipse(polar(c, dot_radius, angle), 2, 2);
}

// The faces were laid out for Arial: Liberation Sans has its metrics, where a wider fallback
// would run the scale into the dial and off the bitmap.
QFont scale_font(int pixel_height) {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    f.setPixelSize(pixel_height);
    f.setBold(true);
    f.setUnderline(true);
    return f;
}

struct Label {
    double x, y; // top-left corner, relative to the centre
    const char* text;
};

// The scale texts of a face and their font height.
struct Scale {
    int pixel_height = 0;
    const Label* labels = nullptr;
    std::size_t count = 0;
};

// "Volt/Div" sits high enough for its underline and the slash's tail to stay on the bitmap.
constexpr Label kVoltDivLabels[] = {{-8, -60, ".2"}, {-35, -50, ".5"}, {-50, -30, "1"},   {-50, 0, "2"},
                                    {-35, 25, "5"},  {20, -50, ".1"},  {35, -30, ".05"}, {35, 0, ".02"},
                                    {25, 25, ".01"}, {-25, 46, "Volt/Div"}};
// Each time-base text has its middle inside the 15 degree sector of the range it names, so a
// click on the text selects that range, and clears the dial and its bevel ring.
constexpr Label kTimeBaseLabels[] = {{-1, -58, "0.1mS"}, {-41, -58, "1mS"}, {-81, -29, "10mS"},
                                     {-73, 10, "0.1S"},  {-30, 45, "1S"},   {45, -30, "10uS"},
                                     {45, 10, "1uS"},    {5, 45, "0.1uS"}};
constexpr Label kLogicRateLabels[] = {{-10, -75, "0.5M"}, {-52, -62, "100K"}, {30, -62, "2.5M"}, {55, -47, "5M"},
                                      {-65, -42, "50K"},  {-76, -22, "25K"},  {58, -22, "10M"},  {-75, 7, "10K"},
                                      {60, 7, "25M"},     {-65, 32, "Ext L"}, {50, 32, "50M"},   {-45, 55, "Ext H"},
                                      {25, 55, "100M"}};

Scale scale_of(KnobKind kind) {
    switch (kind) {
    case KnobKind::VoltDiv: return {20, kVoltDivLabels, std::size(kVoltDivLabels)};
    case KnobKind::TimeBase: return {16, kTimeBaseLabels, std::size(kTimeBaseLabels)};
    case KnobKind::LogicRate: return {11, kLogicRateLabels, std::size(kLogicRateLabels)};
    case KnobKind::Position:
    case KnobKind::Level: break;
    }
    return {};
}

// Text placed by its top-left corner.
void text_at(QPainter& p, double x, double y, const char* s) {
    p.drawText(QRectF(x, y, 200, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::fromLatin1(s));
}

void draw_scale(QPainter& p, double c, KnobKind kind) {
    const Scale scale = scale_of(kind);
    p.setPen(kBlack);
    p.setFont(scale_font(scale.pixel_height));
    for (std::size_t i = 0; i < scale.count; ++i) text_at(p, c + scale.labels[i].x, c + scale.labels[i].y, scale.labels[i].text);
}

void draw_volt_div(QPainter& p, double c, double angle) {
    p.setPen(QPen(kBlack, 2));
    p.setBrush(to_qcolor(kSysButtonFace));
    p.drawEllipse(QPointF(c, c), 34, 34);
    needle(p, c, 29, angle);
    dots(p, c, 21, angle);
    draw_scale(p, c, KnobKind::VoltDiv);
}

void draw_position(QPainter& p, double c, double angle, bool level) {
    p.setPen(QPen(level ? kBlue : kBlack, 1));
    p.setBrush(to_qcolor(kSysButtonFace));
    p.drawEllipse(QPointF(c, c), 34, 34);
    needle(p, c, 29, angle);
    dots(p, c, 21, angle);
}

void draw_time_base(QPainter& p, double c, double angle, int time_base, bool ring) {
    const QColor face = to_qcolor(kSysButtonFace);
    p.setPen(QPen(kBlack, 2));
    for (int i = 0; i < kTimeBases; ++i) p.drawLine(QPointF(c, c), polar(c, 42, (i + 0.5) * M_PI / 12));
    for (int i = 0; i < 8; ++i) p.drawLine(QPointF(c, c), polar(c, 46, (i + 0.5) * M_PI / 4));
    p.setPen(QPen(kBlack, 1));
    p.setBrush(face);
    p.drawEllipse(QPointF(c, c), 39, 39);
    const double radius = ring ? 30 : 35;
    needle(p, c, radius, angle);
    dots(p, c, radius - 8, angle);

    draw_scale(p, c, KnobKind::TimeBase);

    p.fillRect(QRectF(QPointF(c - 35, c + 70), QPointF(2 * c, 2 * c)), face);
    const bool short_name = time_base == 0 || time_base == 7 || time_base == 8 || time_base == 9 ||
                            time_base == 22 || time_base == 23;
    const double column = short_name ? c - 20 : (time_base == 16 ? c - 15 : c - 25);
    const std::string name(time_base_label(time_base));
    text_at(p, column, c + 70, name.c_str());
    QFont caption = scale_font(24);
    p.setFont(caption);
    text_at(p, c - 40, 0, std::string(kTimeBaseKnobCaption).c_str());
}

// The logic analyser's sample-rate knob (260 x 260): fifteen tick marks at the rates, the
// needle, the rate names around the dial and the chosen rate below it.
void draw_logic_rate(QPainter& p, double c, double angle, int index, bool ring) {
    const QColor face = to_qcolor(kSysButtonFace);
    p.setPen(QPen(kBlack, 2));
    for (int i = 0; i < 15; ++i) p.drawLine(polar(c, 90, (i - 2.5) * 20 * M_PI / 180), QPointF(c, c));
    p.setPen(QPen(kBlack, 1));
    p.setBrush(face);
    p.drawEllipse(QPointF(c, c), 84, 84);
    const double radius = ring ? 30 : 80;
    needle(p, c, radius, angle);
    dots(p, c, radius - 8, angle);

    draw_scale(p, c, KnobKind::LogicRate);

    p.fillRect(QRectF(QPointF(0, c + 100), QPointF(2 * c, 2 * c)), face);
    const bool short_name = index == 0 || index == 3 || index == 5 || index == 13 || index == 14;
    p.setFont(scale_font(20));
    const std::string name(orv::logic_rate(index).knob_text);
    text_at(p, short_name ? c - 30 : c - 25, c + 100, name.c_str());
    // Where the face's font is wider than the one the layout was made for, the caption shrinks
    // to stay on the bitmap.
    QFont caption = scale_font(24);
    const int room = static_cast<int>(2 * c) - 60 - 2;
    const int wide = QFontMetrics(caption).horizontalAdvance(QStringLiteral("Sampling Setting"));
    if (wide > room) caption.setPixelSize(std::max(8, 24 * room / wide));
    p.setFont(caption);
    text_at(p, 60, 0, "Sampling Setting");
}

} // namespace

void draw_knob(QImage& image, KnobKind kind, double angle, int time_base, bool ring) {
    if (image.isNull()) return;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(image.rect(), to_qcolor(kSysButtonFace));
    const double c = image.width() / 2;
    switch (kind) {
    case KnobKind::VoltDiv: draw_volt_div(p, c, angle); break;
    case KnobKind::Position: draw_position(p, c, angle, false); break;
    case KnobKind::Level: draw_position(p, c, angle, true); break;
    case KnobKind::TimeBase: draw_time_base(p, c, angle, time_base, ring); break;
    case KnobKind::LogicRate: draw_logic_rate(p, c, angle, time_base, ring); break;
    }
}

std::vector<KnobScaleLabel> knob_scale_labels(KnobKind kind, int bitmap_size) {
    const Scale scale = scale_of(kind);
    const QFontMetricsF metrics(scale_font(scale.pixel_height));
    const double c = bitmap_size / 2;
    std::vector<KnobScaleLabel> out;
    for (std::size_t i = 0; i < scale.count; ++i) {
        const Label& l = scale.labels[i];
        const double baseline = c + l.y + metrics.ascent();
        const QRectF ink = metrics.tightBoundingRect(QString::fromLatin1(l.text)).translated(c + l.x, baseline);
        // The underline is ink too.
        const double bottom = std::max(ink.bottom(), baseline + metrics.underlinePos() + metrics.lineWidth());
        out.push_back({l.text, ink.left(), ink.top(), ink.width(), bottom - ink.top()});
    }
    return out;
}

void draw_bevel_ring(QImage& image, bool pressed) {
    if (image.isNull()) return;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double c = image.width() / 2;
    const QRectF box(c - 35, c - 35, 70, 70);
    // Qt angles are in 1/16 degree, counter-clockwise from three o'clock; the split runs along the
    // diagonal from lower left (225 degrees) to upper right (45 degrees).
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(pressed ? kGrey : kWhite, 4));
    p.drawArc(box, 45 * 16, 180 * 16);
    p.setPen(QPen(pressed ? kWhite : kGrey, 4));
    p.drawArc(box, 225 * 16, 180 * 16);
}

} // namespace orv::render
