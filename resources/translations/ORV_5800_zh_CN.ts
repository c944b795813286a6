<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CoreTexts</name>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Can&apos;t Open Setup File!</source>
        <translation>无法打开设置文件！</translation>
    </message>
    <message>
        <source>Can&apos;t Open Setup Files.</source>
        <translation>无法打开设置文件。</translation>
    </message>
    <message>
        <source>Open Error</source>
        <translation>打开错误</translation>
    </message>
    <message>
        <source>No Calibration Data About This Device.<byte value="xd"/>
This Oscilloscope Need To Be Auto-Calibrated.</source>
        <translation>没有此设备的校准数据。<byte value="xd"/>
本示波器需要进行自动校准。</translation>
    </message>
    <message>
        <source>Can&apos;t Operate Setup Files.</source>
        <translation>无法操作设置文件。</translation>
    </message>
    <message>
        <source>Factory Recovery Error</source>
        <translation>恢复出厂设置错误</translation>
    </message>
    <message>
        <source>Invalid Input !</source>
        <translation>输入无效！</translation>
    </message>
    <message>
        <source>Searching  Oscilloscope ,Pls Wait . . .</source>
        <translation>正在搜索示波器，请稍候 . . .</translation>
    </message>
    <message>
        <source>Enter &amp;Demo</source>
        <translation>进入演示(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;HOLD</source>
        <translation>HOLD(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;AUTO</source>
        <translation>AUTO(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;NORMAL</source>
        <translation>NORMAL(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;SINGLE</source>
        <translation>SINGLE(&amp;S)</translation>
    </message>
    <message>
        <source>FREE RUN</source>
        <translation>FREE RUN</translation>
    </message>
    <message>
        <source>RECORDE</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>&amp;PlayBack</source>
        <translation>回放(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;DEMO</source>
        <translation>演示(&amp;D)</translation>
    </message>
    <message>
        <source>Can&apos;t perform TimeThread normally.</source>
        <translation>TimeThread 无法正常运行。</translation>
    </message>
    <message>
        <source>Timer Error</source>
        <translation>定时器错误</translation>
    </message>
    <message>
        <source>Memory Not Enough !</source>
        <translation>内存不足！</translation>
    </message>
    <message>
        <source>Failed To Copy Current Measurement To Clipboard!</source>
        <translation>无法将当前测量值复制到剪贴板！</translation>
    </message>
    <message>
        <source>Failed To Copy Measurements To Clipboard!</source>
        <translation>无法将测量值复制到剪贴板！</translation>
    </message>
    <message>
        <source>Failed to copy image to clipboard!</source>
        <translation>无法将图像复制到剪贴板！</translation>
    </message>
    <message>
        <source>Logic Scope File Format Error.</source>
        <translation>逻辑示波器文件格式错误。</translation>
    </message>
    <message>
        <source>Can&apos;t perform file operations: Open, Read or Close.</source>
        <translation>无法执行文件操作：打开、读取或关闭。</translation>
    </message>
    <message>
        <source>File Open Error</source>
        <translation>文件打开错误</translation>
    </message>
    <message>
        <source>Can&apos;t perform file Save operation.</source>
        <translation>无法执行文件保存操作。</translation>
    </message>
    <message>
        <source>File Save Error</source>
        <translation>文件保存错误</translation>
    </message>
    <message>
        <source>Failed To Copy Current Data To Clipboard!</source>
        <translation>无法将当前数据复制到剪贴板!</translation>
    </message>
    <message>
        <source>Link errors: no whole frame comes from the instrument. Check the USB cable.</source>
        <translation>链路错误：仪器送来的数据没有一帧完整。请检查 USB 电缆。</translation>
    </message>
    <message>
        <source>not an oscilloscope data file (under 50 bytes, over 32000 entries or a bad trailer)</source>
        <translation>不是示波器数据文件（不足 50 字节、超过 32000 个数据或文件尾无效）</translation>
    </message>
    <message>
        <source>not a mode file (not 475 bytes long, or a time base no table has)</source>
        <translation>不是模式文件（长度不是 475 字节，或时基无效）</translation>
    </message>
    <message>
        <source>not a logic data file (under 48 bytes, a header field out of range or fewer entries than it counts)</source>
        <translation>不是逻辑分析仪数据文件（不足 48 字节、文件头字段超出范围或数据少于其计数）</translation>
    </message>
    <message>
        <source>not a recorder file set (a header under 8 bytes, or counts that do not fit its segments)</source>
        <translation>不是记录文件组（文件头不足 8 字节，或其计数与分段文件不符）</translation>
    </message>
    <message>
        <source>Averaging works at the triggered time bases only (10mS/Div and faster).</source>
        <translation>平均只在触发的时基下工作（10mS/Div 及更快）。</translation>
    </message>
    <message>
        <source>Averaging</source>
        <translation>平均</translation>
    </message>
</context>
<context>
    <name>orv::ui::CalibrationLinks</name>
    <message>
        <source>Can&apos;t perform file operations: Create, Write or Close.</source>
        <translation>无法执行文件操作：创建、写入或关闭。</translation>
    </message>
    <message>
        <source>Device Error: calibration A failure!</source>
        <translation>设备错误：A 通道校准失败！</translation>
    </message>
    <message>
        <source>Device Error: calibration B failure!</source>
        <translation>设备错误：B 通道校准失败！</translation>
    </message>
    <message>
        <source>Device Error: calibration A and B failure!</source>
        <translation>设备错误：A、B 通道校准均失败！</translation>
    </message>
    <message>
        <source>Calibration Found Error From Oscilloscope !</source>
        <translation>校准过程中示波器出错！</translation>
    </message>
</context>
<context>
    <name>orv::ui::DialogButtons</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认值</translation>
    </message>
</context>
<context>
    <name>orv::ui::MediaBar</name>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>单步</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>后退</translation>
    </message>
    <message>
        <source>Eject</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>录制</translation>
    </message>
</context>
<context>
    <name>orv::ui::PictureWindow</name>
    <message>
        <source>Correlation Map</source>
        <translation>相关图</translation>
    </message>
    <message>
        <source>Print C Map</source>
        <translation>打印相关图</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>关闭(&amp;C)</translation>
    </message>
    <message>
        <source>Print Setup</source>
        <translation>打印设置</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Stero Map</source>
        <translation>立体图</translation>
    </message>
    <message>
        <source>Print S Map</source>
        <translation>打印立体图</translation>
    </message>
    <message>
        <source>X-Y Plot</source>
        <translation>X-Y 图</translation>
    </message>
    <message>
        <source>Setup X-YPlot Window</source>
        <translation>设置 X-Y 图窗口</translation>
    </message>
    <message>
        <source>Print X-Y Plot</source>
        <translation>打印 X-Y 图</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>orv::ui::ReferenceMenu</name>
    <message>
        <source>Re&amp;ferences</source>
        <translation>参考波形(&amp;F)</translation>
    </message>
    <message>
        <source>Save As Reference From A</source>
        <translation>从 A 通道另存为参考波形</translation>
    </message>
    <message>
        <source>Save As Reference From B</source>
        <translation>从 B 通道另存为参考波形</translation>
    </message>
    <message>
        <source>&amp;Load From File...</source>
        <translation>从文件载入(&amp;L)...</translation>
    </message>
    <message>
        <source>Load Reference</source>
        <translation>载入参考波形</translation>
    </message>
    <message>
        <source>Captures (*.dat *.csv *.sr)</source>
        <translation>采集文件 (*.dat *.csv *.sr)</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>通道:</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>显示(&amp;S)</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>上移(&amp;U)</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>下移(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>清除(&amp;C)</translation>
    </message>
    <message>
        <source>No frame of the channels on display to save as a reference.</source>
        <translation>屏幕上没有可另存为参考波形的通道波形。</translation>
    </message>
    <message>
        <source>References</source>
        <translation>参考波形</translation>
    </message>
    <message>
        <source>The references could not be kept in the setup folder.</source>
        <translation>无法将参考波形保存到设置文件夹。</translation>
    </message>
    <message>
        <source>&amp;Measurements...</source>
        <translation>测量(&amp;M)...</translation>
    </message>
    <message>
        <source>%1 holds no waveform.</source>
        <translation>%1 中没有波形。</translation>
    </message>
</context>
<context>
    <name>orv::ui::StatisticsLinks</name>
    <message>
        <source>Logging measurements: %1 frames</source>
        <translation>正在记录测量值：%1 帧</translation>
    </message>
    <message>
        <source>Measurement &amp;Statistics</source>
        <translation>测量统计(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Reset Statistics</source>
        <translation>重置统计(&amp;R)</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>Measurement &amp;Trend...</source>
        <translation>测量趋势(&amp;T)...</translation>
    </message>
    <message>
        <source>Lo&amp;g Measurements...</source>
        <translation>记录测量值(&amp;G)...</translation>
    </message>
    <message>
        <source>Stop Log</source>
        <translation>停止记录</translation>
    </message>
</context>
<context>
    <name>orv::ui::StatisticsTable</name>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Trend...</source>
        <translation>趋势...</translation>
    </message>
    <message>
        <source>current</source>
        <translation>当前</translation>
    </message>
    <message>
        <source>min</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>max</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>mean</source>
        <translation>平均</translation>
    </message>
</context>
<context>
    <name>orv::ui::TAbout_Form</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Software for the RTM5800 two-channel USB oscilloscopes</source>
        <translation>RTM5800 双通道 USB 示波器软件</translation>
    </message>
</context>
<context>
    <name>orv::ui::TAdjust_form</name>
    <message>
        <source>Customer Adjustment</source>
        <translation>用户增益微调</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认值</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>orv::ui::TCALIBRATION1</name>
    <message>
        <source>CALIBRATION</source>
        <translation>校准</translation>
    </message>
    <message>
        <source>Before Press &quot;Next&quot;,Pull Out Probes !</source>
        <translation>按“下一步”之前，请拔下探头！</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>ABORT</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>Factory Setting</source>
        <translation>恢复出厂设置</translation>
    </message>
</context>
<context>
    <name>orv::ui::TCali_info_form</name>
    <message>
        <source>Calibration Info.</source>
        <translation>校准信息</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>orv::ui::TDecodeForm</name>
    <message>
        <source>Decode</source>
        <translation>解码</translation>
    </message>
    <message>
        <source>Decoders</source>
        <translation>解码器</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>删除(&amp;R)</translation>
    </message>
    <message>
        <source>Analog inputs: level of a one</source>
        <translation>模拟输入：逻辑 1 的电平</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>A:</source>
        <translation>A:</translation>
    </message>
    <message>
        <source>B:</source>
        <translation>B:</translation>
    </message>
    <message>
        <source>Add a decoder</source>
        <translation>添加解码器</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>Stack a decoder on it with a comma: i2c:scl=A:sda=B,eeprom24xx</source>
        <translation>用逗号在其上叠加解码器：i2c:scl=A:sda=B,eeprom24xx</translation>
    </message>
    <message>
        <source>Stack:</source>
        <translation>解码栈:</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>添加(&amp;A)</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(无)</translation>
    </message>
    <message>
        <source>The choice could not be kept for the next start.</source>
        <translation>无法保存此选择以供下次启动使用。</translation>
    </message>
</context>
<context>
    <name>orv::ui::TErrorForm</name>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>orv::ui::TFFT_Form</name>
    <message>
        <source>FFT View</source>
        <translation>FFT 视图</translation>
    </message>
    <message>
        <source>Setup FFT Window</source>
        <translation>设置 FFT 窗口</translation>
    </message>
    <message>
        <source>Print Setup</source>
        <translation>打印设置</translation>
    </message>
    <message>
        <source>Print FFT Window</source>
        <translation>打印 FFT 窗口</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>orv::ui::TFFT_setup_panel</name>
    <message>
        <source>FFT Window Setting</source>
        <translation>FFT 窗口设置</translation>
    </message>
    <message>
        <source>Channel Display</source>
        <translation>通道显示</translation>
    </message>
    <message>
        <source>FFT Display Mode</source>
        <translation>FFT 显示方式</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>实线</translation>
    </message>
    <message>
        <source>FFT Scheme</source>
        <translation>FFT 幅值方式</translation>
    </message>
    <message>
        <source>Absolute</source>
        <translation>绝对值</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>百分比</translation>
    </message>
    <message>
        <source>Grid Draw Mode</source>
        <translation>网格线型</translation>
    </message>
    <message>
        <source>Dash</source>
        <translation>虚线</translation>
    </message>
    <message>
        <source>Cursor Draw Mode</source>
        <translation>光标线型</translation>
    </message>
    <message>
        <source>Cursor On/Off</source>
        <translation>光标开/关</translation>
    </message>
    <message>
        <source>Grid On/Off</source>
        <translation>网格开/关</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>背景颜色</translation>
    </message>
    <message>
        <source>Ch-A Color</source>
        <translation>A通道颜色</translation>
    </message>
    <message>
        <source>Ch-B Color</source>
        <translation>B通道颜色</translation>
    </message>
    <message>
        <source>Cursor Color</source>
        <translation>光标颜色</translation>
    </message>
    <message>
        <source>Grid Color</source>
        <translation>网格颜色</translation>
    </message>
    <message>
        <source>Line</source>
        <comment>spectrum drawn as a line</comment>
        <translation>线条</translation>
    </message>
    <message>
        <source>Area</source>
        <comment>spectrum drawn as an area</comment>
        <translation>面积</translation>
    </message>
</context>
<context>
    <name>orv::ui::THelp_lanuage_form</name>
    <message>
        <source>Language Option</source>
        <translation>语言选项</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>Button 3D Style</source>
        <translation>按钮立体样式</translation>
    </message>
    <message>
        <source>Changes Will  Take Effect The Next Start .</source>
        <translation>更改将在下次启动时生效。</translation>
    </message>
    <message>
        <source>So After Change,Pls Restart The Application !</source>
        <translation>因此更改后请重新启动本程序！</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>orv::ui::TLogForm</name>
    <message>
        <source>Log Measurements</source>
        <translation>记录测量值</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>测量项</translation>
    </message>
    <message>
        <source>Every frame</source>
        <translation>每一帧</translation>
    </message>
    <message>
        <source>Every</source>
        <translation>每隔</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>(mean, min and max of the interval)</source>
        <translation>（该间隔的平均值、最小值和最大值）</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>文件：</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>浏览...</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>Logging to %1</source>
        <translation>正在记录到 %1</translation>
    </message>
    <message>
        <source>Not logging</source>
        <translation>未在记录</translation>
    </message>
    <message>
        <source>Cannot write the file</source>
        <translation>无法写入文件</translation>
    </message>
    <message>
        <source>Choose at least one item</source>
        <translation>请至少选择一个测量项</translation>
    </message>
</context>
<context>
    <name>orv::ui::TLogic_setup_form</name>
    <message>
        <source>Logic Setup</source>
        <translation>逻辑设置</translation>
    </message>
    <message>
        <source>Trigger Source When  Internal Clock</source>
        <translation>内部时钟时的触发源</translation>
    </message>
    <message>
        <source>Channel  A</source>
        <translation>通道 A</translation>
    </message>
    <message>
        <source>Channel  B</source>
        <translation>通道 B</translation>
    </message>
    <message>
        <source>Enable Edge When External Clock  (Channal A As Clock)</source>
        <translation>外部时钟的有效边沿(通道 A 为时钟)</translation>
    </message>
    <message>
        <source>Positive Edge</source>
        <translation>上升沿</translation>
    </message>
    <message>
        <source>Negative Edge</source>
        <translation>下降沿</translation>
    </message>
    <message>
        <source>Both Edge</source>
        <translation>双边沿</translation>
    </message>
    <message>
        <source>Trigger Mode</source>
        <translation>触发方式</translation>
    </message>
    <message>
        <source>Trigger Byte</source>
        <translation>触发字节</translation>
    </message>
    <message>
        <source>Bit 7</source>
        <translation>位 7</translation>
    </message>
    <message>
        <source>Bit 0</source>
        <translation>位 0</translation>
    </message>
    <message>
        <source>When External Clock Mode ,Channel A As External Clock , Channel B As Trigger Source .</source>
        <translation>外部时钟模式时,通道 A 为外部时钟,通道 B 为触发源。</translation>
    </message>
</context>
<context>
    <name>orv::ui::TMainForm</name>
    <message>
        <source>Set Trigger Location (Time-Axis)</source>
        <translation>设置触发位置（时间轴）</translation>
    </message>
    <message>
        <source>Setup Main Window</source>
        <translation>设置主窗口</translation>
    </message>
    <message>
        <source>Rising edge</source>
        <translation>上升沿</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>电平</translation>
    </message>
    <message>
        <source>Falling edge</source>
        <translation>下降沿</translation>
    </message>
    <message>
        <source>Tool Bar</source>
        <translation>工具栏</translation>
    </message>
    <message>
        <source>Main View</source>
        <translation>主视图</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>控制面板</translation>
    </message>
    <message>
        <source>Measurement</source>
        <translation>测量</translation>
    </message>
    <message>
        <source>Cursor On/Off</source>
        <translation>光标开/关</translation>
    </message>
    <message>
        <source>Grid On/Off</source>
        <translation>网格开/关</translation>
    </message>
    <message>
        <source>View To Left</source>
        <translation>视图移至左端</translation>
    </message>
    <message>
        <source>View To Center</source>
        <translation>视图居中</translation>
    </message>
    <message>
        <source>View To Right</source>
        <translation>视图移至右端</translation>
    </message>
    <message>
        <source>Trigger At 20%</source>
        <translation>触发位于 20%</translation>
    </message>
    <message>
        <source>Trigger At 50%</source>
        <translation>触发位于 50%</translation>
    </message>
    <message>
        <source>Trigger At 80%</source>
        <translation>触发位于 80%</translation>
    </message>
    <message>
        <source>Trig &amp; View At Center</source>
        <translation>触发与视图居中</translation>
    </message>
    <message>
        <source>FFT</source>
        <translation>FFT</translation>
    </message>
    <message>
        <source>X-Y Plot</source>
        <translation>X-Y 图</translation>
    </message>
    <message>
        <source>C Map</source>
        <translation>相关图</translation>
    </message>
    <message>
        <source>S Map</source>
        <translation>立体图</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Recorder </source>
        <translation>记录仪</translation>
    </message>
    <message>
        <source>Rec As Txt</source>
        <translation>记录为文本</translation>
    </message>
    <message>
        <source>Mode Save</source>
        <translation>模式保存</translation>
    </message>
    <message>
        <source>Mode Restore</source>
        <translation>模式恢复</translation>
    </message>
    <message>
        <source>To Logic Scope</source>
        <translation>切换到逻辑示波器</translation>
    </message>
    <message>
        <source>Menu Switch</source>
        <translation>菜单切换</translation>
    </message>
    <message>
        <source>Close Tool Bar</source>
        <translation>关闭工具栏</translation>
    </message>
    <message>
        <source>DC</source>
        <translation>DC</translation>
    </message>
    <message>
        <source>GND</source>
        <translation>GND</translation>
    </message>
    <message>
        <source>AC</source>
        <translation>AC</translation>
    </message>
    <message>
        <source>up</source>
        <translation>上升</translation>
    </message>
    <message>
        <source>down</source>
        <translation>下降</translation>
    </message>
    <message>
        <source>CH-A</source>
        <translation>CH-A</translation>
    </message>
    <message>
        <source>CH-B</source>
        <translation>CH-B</translation>
    </message>
    <message>
        <source>Trig</source>
        <translation>触发</translation>
    </message>
    <message>
        <source>FFT Option</source>
        <translation>FFT 选项</translation>
    </message>
    <message>
        <source>X-Y Option</source>
        <translation>X-Y 选项</translation>
    </message>
    <message>
        <source>Recorder</source>
        <translation>记录仪</translation>
    </message>
    <message>
        <source>Logic</source>
        <translation>逻辑</translation>
    </message>
    <message>
        <source>Main Option</source>
        <translation>主选项</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>打开(&amp;O)</translation>
    </message>
    <message>
        <source>Sa&amp;ve</source>
        <translation>保存(&amp;V)</translation>
    </message>
    <message>
        <source>P&amp;rint Setup</source>
        <translation>打印设置(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>打印(&amp;P)</translation>
    </message>
    <message>
        <source>Batch &amp;Delete</source>
        <translation>批量删除(&amp;D)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>退出(&amp;X)</translation>
    </message>
    <message>
        <source>Save As T&amp;xt</source>
        <translation>另存为文本(&amp;X)</translation>
    </message>
    <message>
        <source>Output To &amp;Excel</source>
        <translation>导出到 Excel(&amp;E)</translation>
    </message>
    <message>
        <source>Save As sigrok &amp;Session</source>
        <translation>另存为 sigrok 会话(&amp;S)</translation>
    </message>
    <message>
        <source>Save As &amp;CSV</source>
        <translation>另存为 CSV(&amp;C)</translation>
    </message>
    <message>
        <source>Mas&amp;k Test...</source>
        <translation>模板测试(&amp;K)...</translation>
    </message>
    <message>
        <source>Vie&amp;w</source>
        <translation>视图(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;FFT</source>
        <translation>FFT(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;X-Y Plot</source>
        <translation>X-Y 图(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;C Map</source>
        <translation>相关图(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;S Map</source>
        <translation>立体图(&amp;S)</translation>
    </message>
    <message>
        <source>Maximize Main View</source>
        <translation>最大化主视图</translation>
    </message>
    <message>
        <source>Minimize Control Panel</source>
        <translation>最小化控制面板</translation>
    </message>
    <message>
        <source>Normalize Control Panel</source>
        <translation>还原控制面板</translation>
    </message>
    <message>
        <source>Minimize Measurement Panel</source>
        <translation>最小化测量面板</translation>
    </message>
    <message>
        <source>Normalize Measurement Panel</source>
        <translation>还原测量面板</translation>
    </message>
    <message>
        <source>Menu S&amp;witch</source>
        <translation>菜单切换(&amp;W)</translation>
    </message>
    <message>
        <source>C&amp;ursor</source>
        <translation>光标(&amp;U)</translation>
    </message>
    <message>
        <source>FF&amp;T</source>
        <translation>FFT(&amp;T)</translation>
    </message>
    <message>
        <source>S &amp;Map</source>
        <translation>立体图(&amp;M)</translation>
    </message>
    <message>
        <source>A&amp;+/-B</source>
        <translation>A+/-B(&amp;+)</translation>
    </message>
    <message>
        <source>S&amp;etup</source>
        <translation>设置(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Main Window</source>
        <translation>主窗口(&amp;M)</translation>
    </message>
    <message>
        <source>Pro&amp;be</source>
        <translation>探头(&amp;B)</translation>
    </message>
    <message>
        <source>Curso&amp;r</source>
        <translation>光标(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;FFT Window</source>
        <translation>FFT 窗口(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;X-Y Window</source>
        <translation>X-Y 窗口(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Playback</source>
        <translation>回放(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Auto Calibrate</source>
        <translation>自动校准(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Customer  Adj.</source>
        <translation>用户调整(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>语言(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Logic </source>
        <translation>逻辑(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Preference</source>
        <translation>首选项(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Recorder</source>
        <translation>记录仪(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Close REC</source>
        <translation>关闭记录(&amp;C)</translation>
    </message>
    <message>
        <source>Playbac&amp;k</source>
        <translation>回放(&amp;K)</translation>
    </message>
    <message>
        <source>&amp;Close Playback</source>
        <translation>关闭回放(&amp;C)</translation>
    </message>
    <message>
        <source>Too&amp;ls</source>
        <translation>工具(&amp;L)</translation>
    </message>
    <message>
        <source>Mode S&amp;ave</source>
        <translation>模式保存(&amp;A)</translation>
    </message>
    <message>
        <source>Mode Re&amp;store</source>
        <translation>模式恢复(&amp;S)</translation>
    </message>
    <message>
        <source>Real-Time Record  As &amp;TXT</source>
        <translation>实时记录为 TXT(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Low-Speed Real-Time Record  As TXT</source>
        <translation>低速实时记录为 TXT(&amp;L)</translation>
    </message>
    <message>
        <source>L&amp;ow-Speed Real-Time Record Setting</source>
        <translation>低速实时记录设置(&amp;O)</translation>
    </message>
    <message>
        <source>Real-Time Record  As &amp;Standard Format</source>
        <translation>实时记录为标准格式(&amp;S)</translation>
    </message>
    <message>
        <source>Real-Time &amp;Record Setting</source>
        <translation>实时记录设置(&amp;R)</translation>
    </message>
    <message>
        <source>View Calibration</source>
        <translation>查看校准数据</translation>
    </message>
    <message>
        <source>Multimeter &amp;Module</source>
        <translation>万用表模块(&amp;M)</translation>
    </message>
    <message>
        <source>Dev&amp;ice</source>
        <translation>设备(&amp;I)</translation>
    </message>
    <message>
        <source>Standard &amp;Oscilloscope</source>
        <translation>标准示波器(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Logic Oscilloscope</source>
        <translation>逻辑示波器(&amp;L)</translation>
    </message>
    <message>
        <source>De&amp;mo For Logic Scope</source>
        <translation>逻辑示波器演示(&amp;M)</translation>
    </message>
    <message>
        <source>He&amp;lp</source>
        <translation>帮助(&amp;L)</translation>
    </message>
    <message>
        <source>User &amp;Manual</source>
        <translation>用户手册(&amp;M)</translation>
    </message>
    <message>
        <source>Talvor Home &amp;Page</source>
        <translation>访问Talvor(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>关于(&amp;A)</translation>
    </message>
    <message>
        <source>Copy Current Measurement</source>
        <translation>复制当前测量值</translation>
    </message>
    <message>
        <source>Copy All Measurements</source>
        <translation>复制全部测量值</translation>
    </message>
    <message>
        <source>Channel A position</source>
        <translation>A 通道位置</translation>
    </message>
    <message>
        <source>Channel B position</source>
        <translation>B 通道位置</translation>
    </message>
    <message>
        <source>Trigger level</source>
        <translation>触发电平</translation>
    </message>
    <message>
        <source>Channel A position to 0</source>
        <translation>A 通道位置归零</translation>
    </message>
    <message>
        <source>Channel B position to 0</source>
        <translation>B 通道位置归零</translation>
    </message>
    <message>
        <source>Trigger level to 0</source>
        <translation>触发电平归零</translation>
    </message>
    <message>
        <source>Channel A coupling: DC</source>
        <translation>A 通道耦合：DC</translation>
    </message>
    <message>
        <source>Channel A coupling: GND</source>
        <translation>A 通道耦合：GND</translation>
    </message>
    <message>
        <source>Channel A coupling: AC</source>
        <translation>A 通道耦合：AC</translation>
    </message>
    <message>
        <source>Channel B coupling: DC</source>
        <translation>B 通道耦合：DC</translation>
    </message>
    <message>
        <source>Channel B coupling: GND</source>
        <translation>B 通道耦合：GND</translation>
    </message>
    <message>
        <source>Channel B coupling: AC</source>
        <translation>B 通道耦合：AC</translation>
    </message>
    <message>
        <source>Can&apos;t perform file operations: Create, Write or Close.</source>
        <translation>无法执行文件操作：创建、写入或关闭。</translation>
    </message>
    <message>
        <source>Can&apos;t perform file operations: Open, Read or Close.</source>
        <translation>无法执行文件操作：打开、读取或关闭。</translation>
    </message>
    <message>
        <source>Can&apos;t Create File.</source>
        <translation>无法创建文件。</translation>
    </message>
    <message>
        <source>Record As Oscilloscope Recorder File</source>
        <translation>录制为示波器记录文件</translation>
    </message>
    <message>
        <source>Frames of another size are not recorded: this set keeps %1 entries per frame.</source>
        <translation>其他长度的帧未被录制：此记录文件每帧保持 %1 个数据。</translation>
    </message>
    <message>
        <source>Open Oscilloscope Recorder File For Playback</source>
        <translation>打开示波器记录文件进行回放</translation>
    </message>
    <message>
        <source>Empty File!</source>
        <translation>空文件！</translation>
    </message>
    <message>
        <source>RealTime Record As Oscilloscope Recorder File</source>
        <translation>实时录制为示波器记录文件</translation>
    </message>
    <message>
        <source>Sampling Rate : </source>
        <translation>采样率：</translation>
    </message>
    <message>
        <source>DAQ</source>
        <translation>数据采集</translation>
    </message>
    <message>
        <source>Can&apos;t perform file Save operation.</source>
        <translation>无法执行文件保存操作。</translation>
    </message>
    <message>
        <source>DAQ Interval : </source>
        <translation>采集间隔：</translation>
    </message>
    <message>
        <source>Save Current View As Oscilloscope Data File</source>
        <translation>将当前视图保存为示波器数据文件</translation>
    </message>
    <message>
        <source>Open Oscilloscope Data File</source>
        <translation>打开示波器数据文件</translation>
    </message>
    <message>
        <source>Backup Current Mode</source>
        <translation>备份当前模式</translation>
    </message>
    <message>
        <source>Can&apos;t perform Mode Save operation.</source>
        <translation>无法执行模式保存操作。</translation>
    </message>
    <message>
        <source>Restore User Mode</source>
        <translation>恢复用户模式</translation>
    </message>
    <message>
        <source>Can&apos;t perform mode operations: Open, Read or Close.</source>
        <translation>无法执行模式操作：打开、读取或关闭。</translation>
    </message>
    <message>
        <source>Save Current View As Txt File</source>
        <translation>将当前视图保存为文本文件</translation>
    </message>
    <message>
        <source>Save Current View As sigrok Session</source>
        <translation>将当前视图保存为 sigrok 会话</translation>
    </message>
    <message>
        <source>Save Current View As CSV File</source>
        <translation>将当前视图保存为 CSV 文件</translation>
    </message>
    <message>
        <source>Record As Txt File</source>
        <translation>记录为文本文件</translation>
    </message>
    <message>
        <source>RealTime Record As Txt File</source>
        <translation>实时记录为文本文件</translation>
    </message>
    <message>
        <source>Low Speed DAQ</source>
        <translation>低速数据采集</translation>
    </message>
    <message>
        <source>RealTime Record As TXT File</source>
        <translation>实时记录为 TXT 文件</translation>
    </message>
    <message>
        <source>Can&apos;t Startup Excel !</source>
        <translation>无法启动 Excel！</translation>
    </message>
    <message>
        <source>File Error!</source>
        <translation>文件错误！</translation>
    </message>
    <message>
        <source>No Device Connected .</source>
        <translation>未连接设备。</translation>
    </message>
    <message>
        <source>Default Calibration Data :</source>
        <translation>默认校准数据：</translation>
    </message>
    <message>
        <source>Current Device Calibration Data :</source>
        <translation>当前设备校准数据：</translation>
    </message>
    <message>
        <source>Current Device Calibration OK.</source>
        <translation>当前设备已校准。</translation>
    </message>
    <message>
        <source>Current Device Need  Re-Calibration .</source>
        <translation>当前设备需要重新校准。</translation>
    </message>
    <message>
        <source>Batch Delete oscilloscope File</source>
        <translation>批量删除示波器文件</translation>
    </message>
    <message>
        <source>Save As JPG</source>
        <translation>另存为 JPG</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Print Setup</source>
        <translation>打印设置</translation>
    </message>
    <message>
        <source>Print Main Window</source>
        <translation>打印主窗口</translation>
    </message>
    <message>
        <source>Save Current View As JPG File</source>
        <translation>将当前视图保存为 JPG 文件</translation>
    </message>
    <message>
        <source>Can&apos;t perform jpg file Save operation.</source>
        <translation>无法执行 jpg 文件保存操作。</translation>
    </message>
    <message>
        <source>Remote Control (SCPI)...</source>
        <translation>远程控制 (SCPI)...</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Logic Setup On/Off</source>
        <translation>逻辑设置 开/关</translation>
    </message>
    <message>
        <source>Data Switch</source>
        <translation>数据切换</translation>
    </message>
    <message>
        <source>To Standard Scope</source>
        <translation>转到标准示波器</translation>
    </message>
    <message>
        <source>Logic Analyzer</source>
        <translation>逻辑分析仪</translation>
    </message>
    <message>
        <source>DEMO</source>
        <translation>演示</translation>
    </message>
    <message>
        <source>Save Current View As Logic Scope Data File</source>
        <translation>将当前视图保存为逻辑示波器数据文件</translation>
    </message>
    <message>
        <source>Open Logic Scope Data File</source>
        <translation>打开逻辑示波器数据文件</translation>
    </message>
    <message>
        <source>Save Current View As Value Change Dump</source>
        <translation>将当前视图保存为 VCD 文件</translation>
    </message>
    <message>
        <source>Save As V&amp;CD</source>
        <translation>另存为 VCD(&amp;C)</translation>
    </message>
    <message>
        <source>No program to show the user manual. It is here:
%1</source>
        <translation>没有可显示用户手册的程序。手册位于：
%1</translation>
    </message>
    <message>
        <source>A&amp;UTOSET</source>
        <translation>AUTOSET(&amp;U)</translation>
    </message>
    <message>
        <source>AUTOSET %1%</source>
        <translation>AUTOSET %1%</translation>
    </message>
    <message>
        <source>A&amp;utoset</source>
        <translation>自动设置(&amp;U)</translation>
    </message>
    <message>
        <source>U&amp;ndo Autoset</source>
        <translation>撤销自动设置(&amp;N)</translation>
    </message>
    <message>
        <source>decoding behind</source>
        <translation>解码跟不上</translation>
    </message>
    <message>
        <source>Decode</source>
        <translation>解码</translation>
    </message>
    <message>
        <source>&amp;Decode...</source>
        <translation>协议解码(&amp;D)...</translation>
    </message>
    <message>
        <source>Decoded &amp;Packets...</source>
        <translation>解码数据包(&amp;P)...</translation>
    </message>
    <message>
        <source>Persistence</source>
        <translation>余辉</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Clear the persistence picture</source>
        <translation>清除余辉图像</translation>
    </message>
    <message>
        <source>Persistence: %1</source>
        <translation>余辉：%1</translation>
    </message>
    <message>
        <source>AVG %1</source>
        <translation>平均 %1</translation>
    </message>
    <message>
        <source>AVG %1/%2</source>
        <translation>平均 %1/%2</translation>
    </message>
</context>
<context>
    <name>orv::ui::TMainview_Setup_Panel</name>
    <message>
        <source>Line</source>
        <translation>实线</translation>
    </message>
    <message>
        <source>Dash</source>
        <translation>虚线</translation>
    </message>
    <message>
        <source>Dot</source>
        <translation>点线</translation>
    </message>
    <message>
        <source>Main Window Setting</source>
        <translation>主窗口设置</translation>
    </message>
    <message>
        <source>Channel Draw Mode</source>
        <translation>通道线型</translation>
    </message>
    <message>
        <source>Cursor Draw Mode</source>
        <translation>光标线型</translation>
    </message>
    <message>
        <source>Grid Draw Mode</source>
        <translation>网格线型</translation>
    </message>
    <message>
        <source>Invert Mode</source>
        <translation>反相模式</translation>
    </message>
    <message>
        <source>Chanel A Invert</source>
        <translation>A通道反相</translation>
    </message>
    <message>
        <source>Chanel B Invert</source>
        <translation>B通道反相</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Channel A</source>
        <translation>A通道</translation>
    </message>
    <message>
        <source>Channel B</source>
        <translation>B通道</translation>
    </message>
    <message>
        <source>A+/-B Color</source>
        <translation>A+/-B 颜色</translation>
    </message>
    <message>
        <source>Cursor Color</source>
        <translation>光标颜色</translation>
    </message>
    <message>
        <source>Trig Cursor </source>
        <translation>触发光标</translation>
    </message>
    <message>
        <source>Grid Color</source>
        <translation>网格颜色</translation>
    </message>
    <message>
        <source>BackGround Color</source>
        <translation>背景颜色</translation>
    </message>
    <message>
        <source>Click to choose the colour</source>
        <translation>单击选择颜色</translation>
    </message>
    <message>
        <source>Cursor On/Off</source>
        <translation>光标开/关</translation>
    </message>
    <message>
        <source>Grid On/Off</source>
        <translation>网格开/关</translation>
    </message>
    <message>
        <source>Interpolation</source>
        <translation>插值</translation>
    </message>
    <message>
        <source> On/Off</source>
        <translation> 开/关</translation>
    </message>
    <message>
        <source>Logic Scope</source>
        <translation>逻辑示波器</translation>
    </message>
    <message>
        <source>Logic Scope On/Off </source>
        <translation>逻辑示波器开/关</translation>
    </message>
    <message>
        <source>Persistence and Averaging</source>
        <translation>余辉和平均</translation>
    </message>
    <message>
        <source>Persistence</source>
        <translation>余辉</translation>
    </message>
    <message>
        <source>Averaging</source>
        <translation>平均</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关</translation>
    </message>
    <message>
        <source>%1 frames</source>
        <translation>%1 帧</translation>
    </message>
    <message>
        <source>The mean of the last frames; at the triggered time bases (10mS/Div and faster)</source>
        <translation>最近各帧的平均值；用于触发的时基（10mS/Div 及更快）</translation>
    </message>
    <message>
        <source>Infinite</source>
        <translation>无限</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
</context>
<context>
    <name>orv::ui::TMaskTestForm</name>
    <message>
        <source>Make From REF&amp;1</source>
        <translation>由 REF1 生成(&amp;1)</translation>
    </message>
    <message>
        <source>Make From REF&amp;2</source>
        <translation>由 REF2 生成(&amp;2)</translation>
    </message>
    <message>
        <source>REF%1 is empty.</source>
        <translation>REF%1 为空。</translation>
    </message>
    <message>
        <source>Mask Test</source>
        <translation>模板测试</translation>
    </message>
    <message>
        <source>Channel A</source>
        <translation>通道 A</translation>
    </message>
    <message>
        <source>Channel B</source>
        <translation>通道 B</translation>
    </message>
    <message>
        <source>&amp;Channel:</source>
        <translation>通道(&amp;C):</translation>
    </message>
    <message>
        <source>&amp;Horizontal tolerance (div):</source>
        <translation>水平容差（格）(&amp;H):</translation>
    </message>
    <message>
        <source>&amp;Vertical tolerance (div):</source>
        <translation>垂直容差（格）(&amp;V):</translation>
    </message>
    <message>
        <source>&amp;Make From Display</source>
        <translation>从当前显示生成(&amp;M)</translation>
    </message>
    <message>
        <source>From Reference F&amp;ile...</source>
        <translation>从参考波形文件(&amp;I)...</translation>
    </message>
    <message>
        <source>Reference For The Mask</source>
        <translation>模板的参考波形</translation>
    </message>
    <message>
        <source>Captures (*.dat *.csv *.sr)</source>
        <translation>采集文件 (*.dat *.csv *.sr)</translation>
    </message>
    <message>
        <source>&amp;Open Mask...</source>
        <translation>打开模板(&amp;O)...</translation>
    </message>
    <message>
        <source>Sa&amp;ve Mask...</source>
        <translation>保存模板(&amp;V)...</translation>
    </message>
    <message>
        <source>On failure: s&amp;top (Hold)</source>
        <translation>失败时：停止（保持）(&amp;T)</translation>
    </message>
    <message>
        <source>On failure: &amp;beep</source>
        <translation>失败时：蜂鸣(&amp;B)</translation>
    </message>
    <message>
        <source>On failure: save the frame into the &amp;folder</source>
        <translation>失败时：将该帧保存到文件夹(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>开始(&amp;S)</translation>
    </message>
    <message>
        <source>St&amp;op</source>
        <translation>停止(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Reset</source>
        <translation>复位(&amp;R)</translation>
    </message>
    <message>
        <source>No whole frame on display to make a mask from.</source>
        <translation>当前没有完整的帧可用于生成模板。</translation>
    </message>
    <message>
        <source>No mask</source>
        <translation>无模板</translation>
    </message>
    <message>
        <source>Mask of channel %1: %2 samples, tolerance %3 / %4 div</source>
        <translation>通道 %1 的模板：%2 个采样点，容差 %3 / %4 格</translation>
    </message>
    <message>
        <source>Frames: %1   Passed: %2   Failed: %3   Fail rate: %4 %</source>
        <translation>帧数：%1   通过：%2   失败：%3   失败率：%4 %</translation>
    </message>
    <message>
        <source>Open Mask</source>
        <translation>打开模板</translation>
    </message>
    <message>
        <source>Masks (*.mask)</source>
        <translation>模板 (*.mask)</translation>
    </message>
    <message>
        <source>Save Mask</source>
        <translation>保存模板</translation>
    </message>
</context>
<context>
    <name>orv::ui::TMulti_metre_form</name>
    <message>
        <source>Multimeter Module</source>
        <translation>万用表模块</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>Channel A:</source>
        <translation>A通道：</translation>
    </message>
    <message>
        <source>Set Ra :</source>
        <translation>设置 Ra：</translation>
    </message>
    <message>
        <source>Channel B:</source>
        <translation>B通道：</translation>
    </message>
    <message>
        <source>Set Rb :</source>
        <translation>设置 Rb：</translation>
    </message>
</context>
<context>
    <name>orv::ui::TPacketTableForm</name>
    <message>
        <source>Packets</source>
        <translation>数据包</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Decoder</source>
        <translation>解码器</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>行</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>复制(&amp;C)</translation>
    </message>
    <message>
        <source>Save As &amp;CSV</source>
        <translation>另存为 CSV(&amp;C)</translation>
    </message>
    <message>
        <source>Save As CSV</source>
        <translation>另存为 CSV</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>无法写入文件。</translation>
    </message>
</context>
<context>
    <name>orv::ui::TProbe_setup_panel</name>
    <message>
        <source>Probe Setting</source>
        <translation>探头设置</translation>
    </message>
    <message>
        <source>Probe On A</source>
        <translation>A通道探头</translation>
    </message>
    <message>
        <source>Probe On B</source>
        <translation>B通道探头</translation>
    </message>
</context>
<context>
    <name>orv::ui::TRemoteForm</name>
    <message>
        <source>Remote Control (SCPI)</source>
        <translation>远程控制 (SCPI)</translation>
    </message>
    <message>
        <source>&amp;Enable remote control</source>
        <translation>启用远程控制(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>端口(&amp;P):</translation>
    </message>
    <message>
        <source>This computer only (127.0.0.1)</source>
        <translation>仅本机 (127.0.0.1)</translation>
    </message>
    <message>
        <source>The network (every address of this computer)</source>
        <translation>网络 (本机的所有地址)</translation>
    </message>
    <message>
        <source>Listen on:</source>
        <translation>监听范围:</translation>
    </message>
    <message>
        <source>Anyone who can reach this computer over the network can then control the instrument. There is no password.</source>
        <translation>网络上任何能访问本机的人都可以控制仪器。没有密码保护。</translation>
    </message>
    <message>
        <source>Connected clients:</source>
        <translation>已连接的客户端:</translation>
    </message>
    <message>
        <source>Listening on %1 port %2</source>
        <translation>正在监听 %1 端口 %2</translation>
    </message>
    <message>
        <source>Not listening</source>
        <translation>未监听</translation>
    </message>
    <message>
        <source>Cannot listen: %1</source>
        <translation>无法监听: %1</translation>
    </message>
    <message>
        <source>Last command: %1</source>
        <translation>最后一条命令: %1</translation>
    </message>
</context>
<context>
    <name>orv::ui::TSet_trig_x_loc_form</name>
    <message>
        <source>Time-Axis Trigger Setting</source>
        <translation>时间轴触发位置设置</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>orv::ui::TStandard_DAQ_set_Form</name>
    <message>
        <source>Standard DAQ Setting</source>
        <translation>标准数据采集设置</translation>
    </message>
    <message>
        <source>DAQ Sampling Rate :</source>
        <translation>采集采样率：</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>orv::ui::TTrendForm</name>
    <message>
        <source>Measurement Trend</source>
        <translation>测量趋势</translation>
    </message>
    <message>
        <source>Measurement:</source>
        <translation>测量项：</translation>
    </message>
    <message>
        <source>Span:</source>
        <translation>时间跨度：</translation>
    </message>
    <message>
        <source>Last minute</source>
        <translation>最近一分钟</translation>
    </message>
    <message>
        <source>Last 10 minutes</source>
        <translation>最近十分钟</translation>
    </message>
    <message>
        <source>Last hour</source>
        <translation>最近一小时</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Bins:</source>
        <translation>直方图分格：</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Save As CSV</source>
        <translation>另存为 CSV</translation>
    </message>
    <message>
        <source>Save As JPG</source>
        <translation>另存为 JPG</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Cursor 1: left button; cursor 2: right button</source>
        <translation>光标 1：左键；光标 2：右键</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>Cannot write the file</source>
        <translation>无法写入文件</translation>
    </message>
    <message>
        <source>JPEG pictures (*.jpg)</source>
        <translation>JPEG 图片 (*.jpg)</translation>
    </message>
    <message>
        <source>Time (s)</source>
        <translation>时间 (s)</translation>
    </message>
    <message>
        <source>Recorded time (s)</source>
        <translation>记录时间 (s)</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>帧</translation>
    </message>
    <message>
        <source>No values yet</source>
        <translation>尚无数值</translation>
    </message>
</context>
<context>
    <name>orv::ui::Tlogic_prefer_form</name>
    <message>
        <source>Preference</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>Information Option</source>
        <translation>信息选项</translation>
    </message>
    <message>
        <source>Information On/Off</source>
        <translation>信息 开/关</translation>
    </message>
    <message>
        <source>Informaton Color</source>
        <translation>信息颜色</translation>
    </message>
    <message>
        <source>Data Color</source>
        <translation>数据颜色</translation>
    </message>
    <message>
        <source>Data Switch Option</source>
        <translation>数据切换选项</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Hexdecimal</source>
        <translation>十六进制</translation>
    </message>
    <message>
        <source>Binary</source>
        <translation>二进制</translation>
    </message>
</context>
<context>
    <name>orv::ui::Tmeasureselectform</name>
    <message>
        <source>Ch-A Vavg</source>
        <translation>A通道 平均值</translation>
    </message>
    <message>
        <source>Ch-A Vrms</source>
        <translation>A通道 有效值</translation>
    </message>
    <message>
        <source>Ch-A Vmax</source>
        <translation>A通道 最大值</translation>
    </message>
    <message>
        <source>Ch-A Vmin</source>
        <translation>A通道 最小值</translation>
    </message>
    <message>
        <source>Ch-A Vp-p</source>
        <translation>A通道 峰峰值</translation>
    </message>
    <message>
        <source>Ch-A Freq</source>
        <translation>A通道 频率</translation>
    </message>
    <message>
        <source>Ch-B Vavg</source>
        <translation>B通道 平均值</translation>
    </message>
    <message>
        <source>Ch-B Vrms</source>
        <translation>B通道 有效值</translation>
    </message>
    <message>
        <source>Ch-B Vmax</source>
        <translation>B通道 最大值</translation>
    </message>
    <message>
        <source>Ch-B Vmin</source>
        <translation>B通道 最小值</translation>
    </message>
    <message>
        <source>Ch-B Vp-p</source>
        <translation>B通道 峰峰值</translation>
    </message>
    <message>
        <source>Ch-B Freq</source>
        <translation>B通道 频率</translation>
    </message>
    <message>
        <source>Measurement</source>
        <translation>测量</translation>
    </message>
    <message>
        <source>Measurement View</source>
        <translation>测量显示</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
</context>
<context>
    <name>orv::ui::Tmid_calibratin_form</name>
    <message>
        <source>Calibration</source>
        <translation>校准</translation>
    </message>
    <message>
        <source>If Press &quot;Abort&quot;,ORV System Need Restart !</source>
        <translation>如果按“中止”，ORV 系统需要重新启动！</translation>
    </message>
    <message>
        <source>Begin Calibration</source>
        <translation>开始校准</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>中止</translation>
    </message>
</context>
<context>
    <name>orv::ui::Tok_Calibrate_Form</name>
    <message>
        <source>SYSTEM CALIBRATION OK !</source>
        <translation>系统校准完成！</translation>
    </message>
    <message>
        <source>After Save Or Discard,Pls Restart ORV System!</source>
        <translation>保存或放弃后，请重新启动 ORV 系统！</translation>
    </message>
    <message>
        <source>Save Calibration Data</source>
        <translation>保存校准数据</translation>
    </message>
    <message>
        <source>Discard Calibation Data</source>
        <translation>放弃校准数据</translation>
    </message>
</context>
<context>
    <name>orv::ui::Ton_calibration_form</name>
    <message>
        <source>Calibration </source>
        <translation>校准</translation>
    </message>
    <message>
        <source>NOW SYSTEM ON CALIBRATION</source>
        <translation>系统正在校准</translation>
    </message>
    <message>
        <source>This need about  2 minutes</source>
        <translation>大约需要 2 分钟</translation>
    </message>
    <message>
        <source>Pls wait or press &quot;ABORT&quot;</source>
        <translation>请等待，或按“中止”</translation>
    </message>
    <message>
        <source>Remained</source>
        <translation>剩余</translation>
    </message>
    <message>
        <source>If Press &quot;ABORT&quot;,ORV System Need Restart !</source>
        <translation>如果按“中止”，ORV 系统需要重新启动！</translation>
    </message>
    <message>
        <source>ABORT</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>About Remained </source>
        <translation>大约剩余 </translation>
    </message>
    <message>
        <source> Cycles</source>
        <translation> 个周期</translation>
    </message>
</context>
<context>
    <name>orv::ui::Tplaybacksettingpanel</name>
    <message>
        <source>Playback Setting</source>
        <translation>回放设置</translation>
    </message>
    <message>
        <source>Playback Speed Setting</source>
        <translation>回放速度设置</translation>
    </message>
    <message>
        <source>Slow</source>
        <translation>慢</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>快</translation>
    </message>
    <message>
        <source>Repetitive Play </source>
        <translation>循环播放</translation>
    </message>
    <message>
        <source>Solid TimeBase While Playback</source>
        <translation>回放时固定时基</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Real Time</source>
        <translation>实时</translation>
    </message>
    <message>
        <source>A real-time record in standard format plays at the rate it was recorded, skipping frames the display cannot show. Other sets keep the speed above.</source>
        <translation>标准格式的实时记录按录制时的速率回放，显示不及的帧将被跳过。其他记录文件仍按上方的速度回放。</translation>
    </message>
</context>
<context>
    <name>orv::ui::Trecord_interval_setting_form</name>
    <message>
        <source>Low-Speed DAQ Interval Setting</source>
        <translation>低速数据采集间隔设置</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>orv::ui::Trecord_txt_form</name>
    <message>
        <source>DAQ</source>
        <translation>数据采集</translation>
    </message>
    <message>
        <source>Save As :</source>
        <translation>另存为：</translation>
    </message>
    <message>
        <source>DAQ Interval : 1 S</source>
        <translation>采集间隔：1 秒</translation>
    </message>
    <message>
        <source>EXIT</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>orv::ui::Txy_setup_panel</name>
    <message>
        <source>X-Y Window Setting</source>
        <translation>X-Y 窗口设置</translation>
    </message>
    <message>
        <source>X-Y Plot</source>
        <translation>X-Y 图</translation>
    </message>
    <message>
        <source>A VS B</source>
        <translation>A 对 B</translation>
    </message>
    <message>
        <source>B VS A</source>
        <translation>B 对 A</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>背景颜色</translation>
    </message>
    <message>
        <source>Line Color</source>
        <translation>线条颜色</translation>
    </message>
</context>
</TS>
