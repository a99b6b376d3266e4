<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>关于 Quillet For SIM900 MMS V1.0</source>
        <translation>About Quillet For SIM900 MMS V1.0</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Quillet For SIM900 MMS V1.0
Quillet 是一个开源的 SIM900 GSM/GPRS 模块测试工具。
用法: 在&quot;配置&quot;页选择串口和波特率, 打开串口并初始化, 然后使用其他页面的功能。没有模块时可以使用内置的模拟器。
本软件按&quot;原样&quot;提供, 不附带任何明示或暗示的担保; 使用、复制、修改和分发的条件以随源代码发布的许可为准。</source>
        <translation>Quillet For SIM900 MMS V1.0
Quillet is an open-source test tool for the SIM900 GSM/GPRS module.
Use: on the &quot;Setup&quot; page pick the serial port and baud rate, open the port and initialise the module, then use the functions of the other pages. Without a module, use the built-in simulator.
This software is provided &quot;as is&quot;, without any warranty, express or implied; it may be used, copied, changed and shared under the licence that comes with its source code.</translation>
    </message>
</context>
<context>
    <name>CAtCmdPage</name>
    <message>
        <source>允许特殊字符</source>
        <translation>Special bytes</translation>
    </message>
    <message>
        <source>命令缓冲区:</source>
        <translation>Command:</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>添加特殊字符</source>
        <translation>Add byte</translation>
    </message>
    <message>
        <source>函数测试</source>
        <translation>Function test</translation>
    </message>
    <message>
        <source>错误的HEX数据,格式应为:0x00</source>
        <translation>Wrong hex data; the form is: 0x00</translation>
    </message>
    <message>
        <source>该字节不能单独加入命令(在GBK编码中它只能作为双字节字符的首字节)</source>
        <translation>This byte cannot be added on its own (in GBK it can only be the first byte of a two-byte character)</translation>
    </message>
    <message>
        <source>命令中有GBK编码无法表示的字符, 未发送</source>
        <translation>The command has characters that GBK cannot represent; not sent</translation>
    </message>
    <message>
        <source>缺少GBK编码转换器(Qt未带ICU支持), 命令中的中文无法编码, 未发送</source>
        <translation>No GBK converter (Qt was built without ICU): the Chinese in the command cannot be encoded; not sent</translation>
    </message>
    <message>
        <source>命令太长: 最多 %1 字节, 现有 %2 字节, 未发送</source>
        <translation>Command too long: at most %1 bytes, it has %2 bytes; not sent</translation>
    </message>
</context>
<context>
    <name>CConfigPage</name>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>初始化</source>
        <translation>Initialise</translation>
    </message>
    <message>
        <source>清空显示</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>串口号:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率:</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>模块型号(AT+CGMM):</source>
        <translation>Model (AT+CGMM):</translation>
    </message>
    <message>
        <source>制造商名称(AT+CGMI):</source>
        <translation>Manufacturer (AT+CGMI):</translation>
    </message>
    <message>
        <source>软件版本号(AT+CGMR)</source>
        <translation>Software revision (AT+CGMR)</translation>
    </message>
    <message>
        <source>产品序列号IMEI(AT+CGSN):</source>
        <translation>Serial number IMEI (AT+CGSN):</translation>
    </message>
    <message>
        <source>SIM卡IMSI(AT+CIMI):</source>
        <translation>SIM card IMSI (AT+CIMI):</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>串口已经被打开</source>
        <translation>The serial port is already open</translation>
    </message>
    <message>
        <source>错误的波特率</source>
        <translation>Wrong baud rate</translation>
    </message>
    <message>
        <source>请选择或输入串口号</source>
        <translation>Please choose or type a serial port</translation>
    </message>
    <message>
        <source>打开串口失败</source>
        <translation>Could not open the serial port</translation>
    </message>
    <message>
        <source>串口设备已断开, 串口已关闭, 模块初始化已中断。请检查连接后重新打开串口。</source>
        <translation>The serial device was disconnected: the port is closed and the initialisation was stopped. Check the connection, then open the port again.</translation>
    </message>
    <message>
        <source>串口设备已断开, 串口已关闭。请检查连接后重新打开串口。</source>
        <translation>The serial device was disconnected and the port is closed. Check the connection, then open the port again.</translation>
    </message>
    <message>
        <source>获取制造商名称失败</source>
        <translation>Could not read the manufacturer</translation>
    </message>
    <message>
        <source>获取模块型号失败</source>
        <translation>Could not read the model</translation>
    </message>
    <message>
        <source>获取软件版本失败</source>
        <translation>Could not read the software revision</translation>
    </message>
    <message>
        <source>获取产品序列号IMEI失败</source>
        <translation>Could not read the IMEI</translation>
    </message>
    <message>
        <source>获取IMSI失败</source>
        <translation>Could not read the IMSI</translation>
    </message>
    <message>
        <source>初始化模块不成功</source>
        <translation>Module initialisation failed</translation>
    </message>
</context>
<context>
    <name>CHealthView</name>
    <message>
        <source>检测网络</source>
        <translation>Check net</translation>
    </message>
    <message>
        <source>查询 SIM 卡、信号、网络注册、GPRS 附着和运营商 (只读)</source>
        <translation>Asks for the SIM card, signal, network registration, GPRS attach and operator (read only)</translation>
    </message>
    <message>
        <source>信号格数</source>
        <translation>Signal bars</translation>
    </message>
    <message>
        <source>信号:</source>
        <translation>Signal:</translation>
    </message>
    <message>
        <source>SIM卡:</source>
        <translation>SIM:</translation>
    </message>
    <message>
        <source>注册:</source>
        <translation>Net:</translation>
    </message>
    <message>
        <source>GPRS:</source>
        <translation>GPRS:</translation>
    </message>
    <message>
        <source>运营商:</source>
        <translation>Operator:</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>无信号</source>
        <translation>No signal</translation>
    </message>
    <message>
        <source>%1 dBm</source>
        <translation>%1 dBm</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>未插入</source>
        <translation>Absent</translation>
    </message>
    <message>
        <source>需要 PIN</source>
        <translation>Needs PIN</translation>
    </message>
    <message>
        <source>需要 PUK</source>
        <translation>PUK lock</translation>
    </message>
    <message>
        <source>未就绪</source>
        <translation>Not ready</translation>
    </message>
    <message>
        <source>读取失败</source>
        <translation>Read failed</translation>
    </message>
    <message>
        <source>已注册 (本地)</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>已注册 (漫游)</source>
        <translation>Roaming</translation>
    </message>
    <message>
        <source>正在搜索</source>
        <translation>Searching</translation>
    </message>
    <message>
        <source>被拒绝</source>
        <translation>Denied</translation>
    </message>
    <message>
        <source>未注册</source>
        <translation>Not registered</translation>
    </message>
    <message>
        <source>已附着</source>
        <translation>Attached</translation>
    </message>
    <message>
        <source>未附着</source>
        <translation>Detached</translation>
    </message>
    <message>
        <source>诊断</source>
        <translation>Diagnosis</translation>
    </message>
    <message>
        <source>模块尚未被初始化</source>
        <translation>The module is not initialised yet</translation>
    </message>
    <message>
        <source>其他页面的命令正在等待回复, 请稍后再检测</source>
        <translation>A command of another page is waiting for its reply; check again later</translation>
    </message>
    <message>
        <source>%1 格, 共 5 格</source>
        <translation>%1 of 5 bars</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>CMainDlg</name>
    <message>
        <source>模块已重启, 请重新初始化</source>
        <translation>The module restarted; please initialise it again</translation>
    </message>
    <message>
        <source>通话功能就绪</source>
        <translation>Calls ready</translation>
    </message>
    <message>
        <source>短信功能就绪</source>
        <translation>SMS ready</translation>
    </message>
    <message>
        <source>模块已关机</source>
        <translation>The module powered down</translation>
    </message>
    <message>
        <source>电压过低, 模块已关机</source>
        <translation>Voltage too low; the module powered down</translation>
    </message>
    <message>
        <source>欠压警告: 请检查电源</source>
        <translation>Under-voltage warning: check the power supply</translation>
    </message>
    <message>
        <source>电压过高, 模块已关机</source>
        <translation>Voltage too high; the module powered down</translation>
    </message>
    <message>
        <source>过压警告: 请检查电源</source>
        <translation>Over-voltage warning: check the power supply</translation>
    </message>
    <message>
        <source>SIM 卡就绪</source>
        <translation>SIM card ready</translation>
    </message>
    <message>
        <source>SIM 卡不可用 (%1)</source>
        <translation>SIM card not usable (%1)</translation>
    </message>
    <message>
        <source>SIM 卡状态: %1</source>
        <translation>SIM card state: %1</translation>
    </message>
    <message>
        <source>模块功能: 全功能</source>
        <translation>Module functionality: full</translation>
    </message>
    <message>
        <source>模块功能: 最少功能</source>
        <translation>Module functionality: minimum</translation>
    </message>
    <message>
        <source>模块功能: 射频关闭</source>
        <translation>Module functionality: RF off</translation>
    </message>
    <message>
        <source>模块功能: %1</source>
        <translation>Module functionality: %1</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>通信记录表</source>
        <translation>Traffic table</translation>
    </message>
    <message>
        <source>通信记录</source>
        <translation>Traffic log</translation>
    </message>
    <message>
        <source>关于 Quillet (&amp;A)...</source>
        <translation>&amp;About Quillet...</translation>
    </message>
    <message>
        <source>模块状态</source>
        <translation>Module state</translation>
    </message>
    <message>
        <source>转到电话页</source>
        <translation>Go to phone page</translation>
    </message>
    <message>
        <source>忽略</source>
        <translation>Dismiss</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>短信</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>彩信</source>
        <translation>MMS</translation>
    </message>
    <message>
        <source>电话</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>AT命令</source>
        <translation>AT</translation>
    </message>
    <message>
        <source>Quillet For SIM900 MMS V1.0, 开源的 SIM900 测试工具
没有模块时, 可用模拟器 quillet-sim 代替
关于与许可: 按 F1 或在页面标签上点右键
问题与建议请提交到本项目的问题跟踪</source>
        <translation>Quillet For SIM900 MMS V1.0, an open-source SIM900 test tool
Without a module, the simulator quillet-sim stands in for it
About and licence: press F1 or right-click a page tab
Please report problems and ideas in the project&apos;s issue tracker</translation>
    </message>
    <message>
        <source>请先打开串口并初始化!</source>
        <translation>Please open the serial port and initialise first!</translation>
    </message>
    <message>
        <source>收到新短信</source>
        <translation>New SMS received</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>转到短信页</source>
        <translation>Go to SMS page</translation>
    </message>
    <message>
        <source>来电</source>
        <translation>Incoming call</translation>
    </message>
    <message>
        <source>来电: %1</source>
        <translation>Incoming call: %1</translation>
    </message>
    <message numerus="yes">
        <source>…(其余 %n 字节未显示, 全部字节见下方列表)</source>
        <translation>
            <numerusform>…(%n more byte not shown; the table below has every byte)</numerusform>
            <numerusform>…(%n more bytes not shown; the table below has every byte)</numerusform>
        </translation>
    </message>
    <message>
        <source>此后的时间为中国时间 (UTC+8)</source>
        <translation>Times from here on are China time (UTC+8)</translation>
    </message>
    <message>
        <source>此后的时间为本机时区的时间 (%1)</source>
        <translation>Times from here on are in this computer&apos;s zone (%1)</translation>
    </message>
</context>
<context>
    <name>CMmsPage</name>
    <message>
        <source>彩信主题或内容中有无法发送的字符(如表情符号),请删除后再发送</source>
        <translation>The MMS subject or text has characters that cannot be sent (such as emoji); please remove them and send again</translation>
    </message>
    <message>
        <source>彩信息中心:</source>
        <translation>MMS centre:</translation>
    </message>
    <message>
        <source>彩信收件人:</source>
        <translation>Recipient:</translation>
    </message>
    <message>
        <source>抄送:</source>
        <translation>Cc:</translation>
    </message>
    <message>
        <source>主题:</source>
        <translation>Subject:</translation>
    </message>
    <message>
        <source>内容:</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>图片:</source>
        <translation>Picture:</translation>
    </message>
    <message>
        <source>清空重填</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>打开图片</source>
        <translation>Picture...</translation>
    </message>
    <message>
        <source>发送信息</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>发送进度</source>
        <translation>Send progress</translation>
    </message>
    <message>
        <source>上传进度</source>
        <translation>Upload progress</translation>
    </message>
    <message>
        <source>图片文件有 %1 字节, 超过了可发送的 %2 字节, 未载入; 原来的图片保持不变</source>
        <translation>The picture file has %1 bytes, more than the %2 bytes that can be sent; not loaded, the previous picture stays</translation>
    </message>
    <message>
        <source>模块尚未被初始化</source>
        <translation>The module is not initialised yet</translation>
    </message>
    <message>
        <source>请输入彩信收件人</source>
        <translation>Please enter the MMS recipient</translation>
    </message>
    <message>
        <source>请输里彩信中心地址</source>
        <translation>Please enter the MMS centre address</translation>
    </message>
    <message>
        <source>请输入彩信主题</source>
        <translation>Please enter the MMS subject</translation>
    </message>
    <message>
        <source>请输入彩信文本内容</source>
        <translation>Please enter the MMS text</translation>
    </message>
    <message>
        <source>彩信中心地址</source>
        <translation>The MMS centre address</translation>
    </message>
    <message>
        <source>彩信收件人</source>
        <translation>The MMS recipient</translation>
    </message>
    <message>
        <source>第 %1 步: %2</source>
        <translation>Step %1: %2</translation>
    </message>
    <message>
        <source>彩信未发送</source>
        <translation>MMS not sent</translation>
    </message>
    <message>
        <source>图片超过 %1 字节, 未发送</source>
        <translation>The picture is over %1 bytes; not sent</translation>
    </message>
    <message>
        <source>第 12 步: 图片上传</source>
        <translation>Step 12: picture upload</translation>
    </message>
    <message>
        <source>第 14 步: 文本上传</source>
        <translation>Step 14: text upload</translation>
    </message>
    <message>
        <source>第 16 步: 主题上传</source>
        <translation>Step 16: subject upload</translation>
    </message>
    <message>
        <source>彩信已发送</source>
        <translation>MMS sent</translation>
    </message>
    <message>
        <source>彩信文本超过 %1 字节, 未发送</source>
        <translation>The MMS text is over %1 bytes; not sent</translation>
    </message>
    <message>
        <source>彩信发送失败: %1 得到 ERROR</source>
        <translation>MMS sending failed: %1 got ERROR</translation>
    </message>
    <message>
        <source>彩信发送失败</source>
        <translation>MMS sending failed</translation>
    </message>
    <message>
        <source>串口未接受命令, 发送已中止</source>
        <translation>The serial port did not take the command; sending stopped</translation>
    </message>
    <message>
        <source>串口未接受数据, 发送已中止</source>
        <translation>The serial port did not take the data; sending stopped</translation>
    </message>
    <message>
        <source>%1 %2/%3 字节, 剩余约 %4 秒</source>
        <translation>%1 %2/%3 bytes, about %4 s left</translation>
    </message>
    <message>
        <source>串口已关闭, 未收到彩信发送的结果, 彩信可能未发出</source>
        <translation>The port closed before the result came; the MMS may not have gone out</translation>
    </message>
    <message>
        <source>串口已关闭, 彩信发送已中止: %1 写出 %2/%3 字节, 其余已丢弃</source>
        <translation>Port closed, MMS stopped: %1 wrote %2/%3 bytes, the rest dropped</translation>
    </message>
    <message>
        <source>串口已关闭, 彩信发送已中止: %1 未得到回复</source>
        <translation>Port closed, MMS stopped: %1 got no reply</translation>
    </message>
    <message>
        <source>双引号 &quot;</source>
        <translation>double quote &quot;</translation>
    </message>
    <message>
        <source>回车符</source>
        <translation>carriage return</translation>
    </message>
    <message>
        <source>换行符</source>
        <translation>line feed</translation>
    </message>
    <message>
        <source>Ctrl-Z</source>
        <translation>Ctrl-Z</translation>
    </message>
    <message>
        <source>控制字符 0x%1</source>
        <translation>control character 0x%1</translation>
    </message>
    <message>
        <source>%1中有不能放进 AT 命令的字符: %2, 请删除后再发送</source>
        <translation>%1 has a character that cannot go into an AT command: %2; please remove it and send again</translation>
    </message>
    <message>
        <source>Image (*.jpg *.gif)</source>
        <translation>Image (*.jpg *.gif)</translation>
    </message>
    <message numerus="yes">
        <source>%1 %n 字节已写出, 等待模块确认</source>
        <translation>
            <numerusform>%1 %n byte written, waiting for the module</numerusform>
            <numerusform>%1 %n bytes written, waiting for the module</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CModemApp</name>
    <message>
        <source>quillet: 找不到显示器 (DISPLAY/WAYLAND_DISPLAY 未设置); 请在 xvfb-run 下运行, 或设置 QT_QPA_PLATFORM=offscreen</source>
        <translation>quillet: no display found (DISPLAY/WAYLAND_DISPLAY unset); run it under xvfb-run, or set QT_QPA_PLATFORM=offscreen</translation>
    </message>
    <message>
        <source>用法: quillet [--lang zh|en] [Qt 的选项, 如 -platform offscreen] [串口名]</source>
        <translation>usage: quillet [--lang zh|en] [Qt&apos;s options, such as -platform offscreen] [port-name]</translation>
    </message>
</context>
<context>
    <name>CPageDialog</name>
    <message>
        <source>命令长度超过 1 MiB 缓冲区, 未发送</source>
        <translation>The command is longer than the 1 MiB buffer; not sent</translation>
    </message>
    <message>
        <source>数据长度超过 1 MiB 缓冲区, 未发送</source>
        <translation>The data is longer than the 1 MiB buffer; not sent</translation>
    </message>
</context>
<context>
    <name>CPageTabCtrl</name>
    <message>
        <source>页面</source>
        <translation>Pages</translation>
    </message>
</context>
<context>
    <name>CPhonePage</name>
    <message>
        <source>号码</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>呼叫</source>
        <translation>Call</translation>
    </message>
    <message>
        <source>挂断</source>
        <translation>Hang up</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>接听</source>
        <translation>Answer</translation>
    </message>
    <message>
        <source>模块尚未被初始化</source>
        <translation>The module is not initialised yet</translation>
    </message>
    <message>
        <source>请先输入电话号码</source>
        <translation>Please enter a phone number first</translation>
    </message>
    <message>
        <source>号码中不能有“%1”: 只能有数字、*、#、暂停符“,”、P、W, 开头可以有一个+号</source>
        <translation>The number cannot hold &quot;%1&quot;: only digits, *, #, the pause &quot;,&quot;, P and W, with one + at the start</translation>
    </message>
    <message>
        <source>号码中没有可拨的数字</source>
        <translation>The number has no digits to dial</translation>
    </message>
    <message>
        <source>呼叫失败</source>
        <translation>Call failed</translation>
    </message>
    <message>
        <source>对方忙</source>
        <translation>Busy</translation>
    </message>
    <message>
        <source>无人接听</source>
        <translation>No answer</translation>
    </message>
    <message>
        <source>无拨号音</source>
        <translation>No dial tone</translation>
    </message>
    <message>
        <source>来电</source>
        <translation>Incoming call</translation>
    </message>
    <message>
        <source>来电: %1</source>
        <translation>Incoming call: %1</translation>
    </message>
    <message>
        <source>请拨号......</source>
        <translation>Dial......</translation>
    </message>
    <message>
        <source>正在呼叫......</source>
        <translation>Calling......</translation>
    </message>
    <message>
        <source>通话中......</source>
        <translation>Connected......</translation>
    </message>
</context>
<context>
    <name>CPictureCtrl</name>
    <message>
        <source>图片文件限制大小为:%1Bytes</source>
        <translation>The picture file is limited to: %1 bytes</translation>
    </message>
    <message>
        <source>图片太大,无法预览:解码需要%1像素,上限为%2像素</source>
        <translation>The picture is too large to preview: decoding needs %1 pixels, the limit is %2 pixels</translation>
    </message>
</context>
<context>
    <name>CSmsPage</name>
    <message>
        <source>短消息中心:</source>
        <translation>SMS centre:</translation>
    </message>
    <message>
        <source>信息收件人:</source>
        <translation>Recipient:</translation>
    </message>
    <message>
        <source>短消息内容:</source>
        <translation>Message:</translation>
    </message>
    <message>
        <source>剩余字数</source>
        <translation>Characters left</translation>
    </message>
    <message>
        <source>清空重填</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>发送信息</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>长短信</source>
        <translation>Long</translation>
    </message>
    <message>
        <source>超过70个字符时分成多条发送(每条67个字符), 接收方手机自动合并</source>
        <translation>Over 70 characters, the text is sent in several parts (67 characters each) that the receiving phone joins</translation>
    </message>
    <message>
        <source>收件箱</source>
        <translation>Inbox</translation>
    </message>
    <message>
        <source>读取短信</source>
        <translation>Read SMS</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>全部删除</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>发件人</source>
        <translation>From</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>短信内容</source>
        <translation>SMS text</translation>
    </message>
    <message>
        <source>%1条[%2]</source>
        <translation>%1 SMS [%2]</translation>
    </message>
    <message>
        <source>短消息内容超过70个字符, 请先删减后再取消长短信</source>
        <translation>The message is over 70 characters; shorten it before turning long SMS off</translation>
    </message>
    <message>
        <source>模块尚未被初始化</source>
        <translation>The module is not initialised yet</translation>
    </message>
    <message>
        <source>请填写短消息收件人</source>
        <translation>Please enter the recipient</translation>
    </message>
    <message>
        <source>收件人号码只能包含数字,开头可以有一个+号</source>
        <translation>The recipient number may only hold digits, with one + at the start</translation>
    </message>
    <message>
        <source>请填写短消息中心</source>
        <translation>Please enter the SMS centre</translation>
    </message>
    <message>
        <source>短消息中心号码只能包含数字,开头可以有一个+号</source>
        <translation>The SMS centre number may only hold digits, with one + at the start</translation>
    </message>
    <message>
        <source>请填写短消息内容</source>
        <translation>Please enter the message</translation>
    </message>
    <message>
        <source>短消息内容中有无法发送的字符(如表情符号),请删除后再发送</source>
        <translation>The message has characters that cannot be sent (such as emoji); please remove them and send again</translation>
    </message>
    <message>
        <source>缺少GBK编码转换器(Qt未带ICU支持), 短信无法编码, 未发送</source>
        <translation>No GBK converter (Qt was built without ICU): the SMS cannot be encoded; not sent</translation>
    </message>
    <message>
        <source>模块返回错误</source>
        <translation>The module answered ERROR</translation>
    </message>
    <message>
        <source>收到新信短信息</source>
        <translation>New SMS received</translation>
    </message>
    <message>
        <source>收件箱: 有新短信</source>
        <translation>Inbox: new SMS</translation>
    </message>
    <message>
        <source>读取失败</source>
        <translation>Reading failed</translation>
    </message>
    <message>
        <source>未完成, 请重试</source>
        <translation>Not finished, please try again</translation>
    </message>
    <message>
        <source>请先在收件箱中选择要删除的短信</source>
        <translation>Please select the SMS to delete in the inbox first</translation>
    </message>
    <message>
        <source>未读</source>
        <translation>Unread</translation>
    </message>
    <message>
        <source>已读</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>

发件人: %1
时间: %2</source>
        <translation>

From: %1
Time: %2</translation>
    </message>
    <message>
        <source>
长短信: %1部分, 缺%2部分</source>
        <translation>
Long SMS: %1 parts, %2 missing</translation>
    </message>
    <message>
        <source>
长短信: %1部分</source>
        <translation>
Long SMS: %1 parts</translation>
    </message>
    <message>
        <source>
SIM卡位置: %1</source>
        <translation>
SIM slot: %1</translation>
    </message>
    <message>
        <source>收件箱: %1条短信, %2条未读</source>
        <translation>Inbox: %1 SMS, %2 unread</translation>
    </message>
    <message numerus="yes">
        <source>共%1条短信, 第%1条还可输入%n个字符</source>
        <translation>
            <numerusform>%1 SMS in all; part %1 has room for %n more character</numerusform>
            <numerusform>%1 SMS in all; part %1 has room for %n more characters</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CTcpIpPage</name>
    <message>
        <source>目标地址:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>端口:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>通讯协议:</source>
        <translation>Protocol:</translation>
    </message>
    <message>
        <source>开启网络</source>
        <translation>Open net</translation>
    </message>
    <message>
        <source>关闭网络</source>
        <translation>Close net</translation>
    </message>
    <message>
        <source>建立连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>关闭连接</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>发送数据</source>
        <translation>Send data</translation>
    </message>
    <message>
        <source>清空接收</source>
        <translation>Clear recv</translation>
    </message>
    <message>
        <source>接收缓冲区:</source>
        <translation>Received:</translation>
    </message>
    <message>
        <source>发送缓冲区:</source>
        <translation>To send:</translation>
    </message>
    <message>
        <source>模块尚未被初始化</source>
        <translation>The module is not initialised yet</translation>
    </message>
    <message>
        <source>请先打开GPRS</source>
        <translation>Please open GPRS first</translation>
    </message>
    <message>
        <source>请输入目标IP地址</source>
        <translation>Please enter the target IP address</translation>
    </message>
    <message>
        <source>请输入目标端口</source>
        <translation>Please enter the target port</translation>
    </message>
    <message>
        <source>目标端口应为 1 到 65535 之间的数字</source>
        <translation>The target port must be a number from 1 to 65535</translation>
    </message>
    <message>
        <source>通讯协议应为 TCP 或 UDP</source>
        <translation>The protocol must be TCP or UDP</translation>
    </message>
    <message>
        <source>请先建立网络连接</source>
        <translation>Please connect first</translation>
    </message>
    <message>
        <source>发送缓冲区无数据</source>
        <translation>Nothing to send</translation>
    </message>
    <message>
        <source>HEX数据格式错误, 应为成对的十六进制数字, 如: 41 42 1A</source>
        <translation>Wrong hex data: pairs of hex digits are expected, such as: 41 42 1A</translation>
    </message>
    <message>
        <source>发送缓冲区含有无法用 GBK 表示的字符, 未发送</source>
        <translation>The data to send has characters that GBK cannot represent; not sent</translation>
    </message>
    <message>
        <source>发送数据超过 1 MiB 缓冲区, 未发送</source>
        <translation>The data to send is over the 1 MiB buffer; not sent</translation>
    </message>
    <message>
        <source>UDP 数据报最多 %1 字节, 当前 %2 字节, 未发送</source>
        <translation>A UDP datagram holds at most %1 bytes, this one has %2; not sent</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>发送失败</source>
        <translation>Sending failed</translation>
    </message>
    <message>
        <source>连接已被对方关闭</source>
        <translation>The peer closed the connection</translation>
    </message>
    <message>
        <source>GPRS 连接已断开, 网络已关闭, 请重新开启网络</source>
        <translation>The GPRS link dropped and the network is closed; please open the network again</translation>
    </message>
    <message numerus="yes">
        <source>TCP/IP: 读取数据的回复未完整到达 (缺 %n 字节), 已放弃, 从下一行重新开始</source>
        <translation>
            <numerusform>TCP/IP: the reply to a data read came incomplete (%n byte missing); dropped, starting again at the next line</numerusform>
            <numerusform>TCP/IP: the reply to a data read came incomplete (%n bytes missing); dropped, starting again at the next line</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Gbk</name>
    <message>
        <source>缺少GBK编码转换器: 本程序使用的Qt库没有ICU支持。含中文的短信和命令无法发送, 收到的中文无法正确显示。请改用带ICU支持的Qt库。</source>
        <translation>No GBK converter: the Qt library this program uses was built without ICU. SMS and commands with Chinese cannot be sent, and Chinese received is not shown correctly. Please use a Qt library with ICU.</translation>
    </message>
</context>
<context>
    <name>ModuleHealth</name>
    <message>
        <source>尚未检测: 初始化后点击“检测网络”</source>
        <translation>Initialise, then click &quot;Check net&quot;</translation>
    </message>
    <message>
        <source>模块无应答: 请检查串口连接、波特率和模块电源</source>
        <translation>No answer from the module: check the serial connection, baud rate and power</translation>
    </message>
    <message>
        <source>模块已关机: 请检查电源后重新开机</source>
        <translation>The module is off: check the power, then switch it on again</translation>
    </message>
    <message>
        <source>模块已重启: 请重新初始化</source>
        <translation>The module restarted: please initialise again</translation>
    </message>
    <message>
        <source>电源电压过低: 请检查电源, 发射时需要约 2 A 电流</source>
        <translation>Supply voltage too low: check the power supply; transmitting needs about 2 A</translation>
    </message>
    <message>
        <source>电源电压过高: 请检查电源</source>
        <translation>Supply voltage too high: check the power supply</translation>
    </message>
    <message>
        <source>未检测到 SIM 卡: 请插入 SIM 卡</source>
        <translation>No SIM card found: please insert a SIM card</translation>
    </message>
    <message>
        <source>需要 SIM 卡 PIN: 请先解锁 SIM 卡 (AT+CPIN=&lt;PIN&gt;)</source>
        <translation>SIM PIN needed: unlock the SIM card first (AT+CPIN=&lt;PIN&gt;)</translation>
    </message>
    <message>
        <source>SIM 卡已锁定, 需要 PUK: 请联系运营商</source>
        <translation>The SIM card is locked and needs its PUK: contact the operator</translation>
    </message>
    <message>
        <source>SIM 卡未就绪: 请检查 SIM 卡是否插好</source>
        <translation>SIM card not ready: check that it sits properly</translation>
    </message>
    <message>
        <source>无法读取 SIM 卡: 请检查 SIM 卡是否插好</source>
        <translation>Cannot read the SIM card: check that it sits properly</translation>
    </message>
    <message>
        <source>无信号: 请检查天线</source>
        <translation>No signal: check the antenna</translation>
    </message>
    <message>
        <source>网络拒绝注册: 请检查 SIM 卡是否停机或欠费</source>
        <translation>The network denied registration: check whether the SIM is barred or out of credit</translation>
    </message>
    <message>
        <source>正在搜索网络, 请稍候</source>
        <translation>Searching for a network, please wait</translation>
    </message>
    <message>
        <source>未注册网络: 请检查 SIM 卡和天线</source>
        <translation>Not registered: check the SIM card and the antenna</translation>
    </message>
    <message>
        <source>已注册, 但信号弱: 请调整天线位置</source>
        <translation>Registered, but the signal is weak: move the antenna</translation>
    </message>
    <message>
        <source>已注册, 可以发送短信; GPRS 未附着, 暂时不能上网</source>
        <translation>Registered, SMS can be sent; GPRS not attached, no data for now</translation>
    </message>
    <message>
        <source>已注册 (漫游), 可以发送短信</source>
        <translation>Registered (roaming), SMS can be sent</translation>
    </message>
    <message>
        <source>已注册, 可以发送短信</source>
        <translation>Registered, SMS can be sent</translation>
    </message>
    <message>
        <source>状态不明: 请重新检测</source>
        <translation>State unclear: please check again</translation>
    </message>
</context>
<context>
    <name>OpenFailure</name>
    <message>
        <source>打开串口失败</source>
        <translation>Could not open the serial port</translation>
    </message>
    <message>
        <source>没有权限使用 %1。请把当前用户加入 %2 组:
    sudo usermod -aG %2 $USER
然后注销并重新登录 (新的组在重新登录后才生效)。</source>
        <translation>No permission to use %1. Add the current user to the group %2:
    sudo usermod -aG %2 $USER
then log out and in again (a new group takes effect at the next login).</translation>
    </message>
    <message>
        <source>进程 %1</source>
        <translation>process %1</translation>
    </message>
    <message>
        <source>%1 (进程 %2)</source>
        <translation>%1 (process %2)</translation>
    </message>
    <message>
        <source>%1 正被其他程序占用: %2。请先关闭该程序或让它释放串口。</source>
        <translation>%1 is in use by another program: %2. Close that program or have it release the port first.</translation>
    </message>
    <message>
        <source>ModemManager 服务正在运行: 它可能会打开新接入的调制解调器串口并向模块发送 AT 命令, 使回复错乱。如遇此问题, 请停止它 (sudo systemctl stop ModemManager), 或用 udev 规则为该设备设置 ENV{ID_MM_DEVICE_IGNORE}=&quot;1&quot;。</source>
        <translation>The ModemManager service is running: it may open a newly plugged modem port and send AT commands to the module, mixing up its replies. If that happens, stop it (sudo systemctl stop ModemManager), or set ENV{ID_MM_DEVICE_IGNORE}=&quot;1&quot; for the device in a udev rule.</translation>
    </message>
</context>
<context>
    <name>SimUsage</name>
    <message>
        <source>用法: quillet-sim [--baud N] [--no-sim] [--reply-delay MS] [--sms-delay MS]
                  [--esc-silent] [--no-stdin] [--quiet] [--inbox-demo]
                  [--far-end OUTCOME] [--far-end-delay MS] [--hang-up-after MS]
                  [--mms-dir DIR] [--bearer-delay MS] [--mms-send-delay MS] [--echo-port N]
                  [--power-on] [--urc TEXT]...
                  [--sim ready|pin|none] [--csq N] [--creg N] [--cgatt 0|1] [--cops NAME]
                  [--lang zh|en]
     quillet-sim --replay FILE [--no-stdin]
  --replay FILE     回放保存的会话 (会话记录) 中模块一方的回复
  --baud N          按 N 波特控制线路速度 (默认: 跟随主机设置的波特率)
  --no-sim          没有 SIM 卡: AT+CIMI 回复 ERROR
  --no-stdin        不读标准输入; 只在 SIGINT/SIGTERM 时停止
  --inbox-demo      开机时 SIM 卡中有四条短信, 其中一条分两部分
  --far-end OUTCOME 对方如何处理拨出的电话: answer (默认),
                    busy, no-answer, no-carrier, no-dialtone
  --far-end-delay MS  在 ATD 的 OK 之后多久 (默认 3000)
  --hang-up-after MS  接通后对方在 MS 毫秒后挂断 (默认: 不挂断)
  --echo-port N     在 127.0.0.1:N 上提供 TCP 和 UDP 回显服务, 供 AT+CIPSTART 连接
  --power-on        串口就绪后发送开机代码 (RDY, +CFUN: 1, +CPIN: READY,
                    Call Ready)
  --urc TEXT        串口就绪后发送一次 \r\nTEXT\r\n (可重复)
  --mms-dir DIR     把每条发出的彩信写入 DIR (默认: 新建的临时
                    文件夹, 其名称在输出的第二行)
  --sim STATE       SIM 卡: ready (默认), pin (等待 PIN 1234), none
  --csq N           信号: rssi 0..31, 99 表示无信号 (默认 24)
  --creg N          SIM 卡可用后的注册状态: 0 空闲, 1 本地网 (默认),
                    2 搜索中, 3 被拒绝, 5 漫游
  --cgatt 0|1       注册后是否附着 GPRS (默认 1)
  --cops NAME       运营商名称 (默认 CHINA MOBILE)
  --lang zh|en      帮助的语言 (默认: 跟随系统语言)
标准输入上的命令:
  sms &lt;from&gt; &lt;text&gt;      送来一条短信 (+CMTI); 长文本分几部分到达,
                         每部分各自保存并通知; &lt;from&gt; 可以是名称
  error &lt;command&gt;        对该命令回复 ERROR
  silent &lt;command&gt;       对该命令不回复
  split &lt;command&gt; &lt;at&gt; &lt;gap-ms&gt;   把它的回复分成两段
  clear                  清除所有故障
  noise [hex]            发送杂乱字节 (默认: 几个随机样子的字节)
  send &lt;text&gt;            原样发送文本, 可用 \r 和 \n
  urc &lt;text&gt;             发送一个主动上报代码, 加上框定: \r\n&lt;text&gt;\r\n
  power-on               模块重启: 回显打开, RDY, +CFUN: 1, +CPIN: READY, Call Ready
  baud &lt;N&gt;               固定线路速度 (0: 跟随串口)
  far-end &lt;outcome&gt; [ms] [hang-up-after-ms]   对方对之后的电话如何应答
  answer                 对方立即接听正在拨出的电话
  hangup                 对方立即挂断电话 (NO CARRIER)
  ring &lt;number&gt; [interval-ms] [count]   来电 (RING, AT+CLIP=1 之后还有 +CLIP)
  pdp-deact              网络断开 GPRS 上下文 (+PDP: DEACT)
  sim ready|pin|none     SIM 卡 (拔出可用的卡时上报 +CPIN: NOT READY)
  csq &lt;rssi&gt;             信号强度, 0..31 或 99 (无信号)
  creg &lt;stat&gt;            注册状态: 0 空闲, 1 本地网, 2 搜索中, 3 被拒绝, 5 漫游
  cgatt 0|1              GPRS 附着
  cops &lt;name&gt;            运营商名称
  vanish                 让设备消失并退出
  quit                   停止
</source>
        <translation>usage: quillet-sim [--baud N] [--no-sim] [--reply-delay MS] [--sms-delay MS]
                   [--esc-silent] [--no-stdin] [--quiet] [--inbox-demo]
                   [--far-end OUTCOME] [--far-end-delay MS] [--hang-up-after MS]
                   [--mms-dir DIR] [--bearer-delay MS] [--mms-send-delay MS] [--echo-port N]
                   [--power-on] [--urc TEXT]...
                   [--sim ready|pin|none] [--csq N] [--creg N] [--cgatt 0|1] [--cops NAME]
                   [--lang zh|en]
       quillet-sim --replay FILE [--no-stdin]
  --replay FILE     play the module&apos;s side of a saved session (a transcript)
  --baud N          pace the line at N baud (default: the rate the host sets)
  --no-sim          no SIM card: AT+CIMI answers ERROR
  --no-stdin        ignore standard input; stop on SIGINT/SIGTERM only
  --inbox-demo      the SIM holds four messages at power-up, one of them in two parts
  --far-end OUTCOME what the far end does with a dialled call: answer (default),
                    busy, no-answer, no-carrier, no-dialtone
  --far-end-delay MS  after the OK to ATD (default 3000)
  --hang-up-after MS  the far end ends an answered call after MS (default: never)
  --echo-port N     serve TCP and UDP echo on 127.0.0.1:N for AT+CIPSTART to reach
  --power-on        greet with the power-on codes (RDY, +CFUN: 1, +CPIN: READY,
                    Call Ready) once the port is ready
  --urc TEXT        send \r\nTEXT\r\n once the port is ready (repeatable)
  --mms-dir DIR     write each MMS sent into DIR (default: a new temporary
                    folder, named on the second line of output)
  --sim STATE       the SIM card: ready (default), pin (waits for PIN 1234), none
  --csq N           signal: rssi 0..31, 99 no signal (default 24)
  --creg N          registration once the SIM is usable: 0 idle, 1 home (default),
                    2 searching, 3 denied, 5 roaming
  --cgatt 0|1       GPRS attached while registered (default 1)
  --cops NAME       operator name (default CHINA MOBILE)
  --lang zh|en      language of this help (default: the system&apos;s)
commands on standard input:
  sms &lt;from&gt; &lt;text&gt;      deliver an incoming SMS (+CMTI); a long text comes
                         in parts, each stored and announced; &lt;from&gt; may be a name
  error &lt;command&gt;        answer ERROR to that command
  silent &lt;command&gt;       never answer that command
  split &lt;command&gt; &lt;at&gt; &lt;gap-ms&gt;   split its reply in two
  clear                  drop every fault
  noise [hex]            send noise bytes (default: a few random-looking ones)
  send &lt;text&gt;            send text as it stands, \r and \n understood
  urc &lt;text&gt;             send an unsolicited code, framed: \r\n&lt;text&gt;\r\n
  power-on               the module restarts: echo on, RDY, +CFUN: 1, +CPIN: READY, Call Ready
  baud &lt;N&gt;               fixed line rate (0: follow the port)
  far-end &lt;outcome&gt; [ms] [hang-up-after-ms]   the far end&apos;s answer to the next calls
  answer                 the far end answers the call being dialled, now
  hangup                 the far end ends the call now (NO CARRIER)
  ring &lt;number&gt; [interval-ms] [count]   an incoming call (RING, +CLIP after AT+CLIP=1)
  pdp-deact              the network drops the GPRS context (+PDP: DEACT)
  sim ready|pin|none     the SIM card (pulling a usable one says +CPIN: NOT READY)
  csq &lt;rssi&gt;             signal level, 0..31 or 99 (no signal)
  creg &lt;stat&gt;            registration: 0 idle, 1 home, 2 searching, 3 denied, 5 roaming
  cgatt 0|1              GPRS attach
  cops &lt;name&gt;            operator name
  vanish                 make the device disappear and quit
  quit                   stop
</translation>
    </message>
</context>
<context>
    <name>SmsInbox</name>
    <message>
        <source>[8位数据] %1</source>
        <translation>[8-bit data] %1</translation>
    </message>
    <message>
        <source>[第%1部分缺失]</source>
        <translation>[part %1 missing]</translation>
    </message>
    <message>
        <source>PDU无法解码: %1</source>
        <translation>PDU cannot be decoded: %1</translation>
    </message>
    <message>
        <source>PDU长度与+CMGL/+CMGR中的长度 %1 不符</source>
        <translation>PDU length does not match the length %1 in +CMGL/+CMGR</translation>
    </message>
</context>
<context>
    <name>SmsPdu</name>
    <message>
        <source>%1 (字母数字)</source>
        <translation>%1 (alphanumeric)</translation>
    </message>
    <message>
        <source>国际号码</source>
        <translation>international number</translation>
    </message>
    <message>
        <source>国内号码</source>
        <translation>national number</translation>
    </message>
    <message>
        <source>网络专用号码</source>
        <translation>network-specific number</translation>
    </message>
    <message>
        <source>用户号码</source>
        <translation>subscriber number</translation>
    </message>
    <message>
        <source>缩位号码</source>
        <translation>abbreviated number</translation>
    </message>
    <message>
        <source>未知类型</source>
        <translation>unknown type</translation>
    </message>
    <message>
        <source>至 %1</source>
        <translation>until %1</translation>
    </message>
    <message>
        <source>增强格式 %1</source>
        <translation>enhanced format %1</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>无错误</source>
        <translation>no error</translation>
    </message>
    <message>
        <source>不是十六进制PDU</source>
        <translation>not a hexadecimal PDU</translation>
    </message>
    <message>
        <source>PDU不完整(字段超出末尾)</source>
        <translation>PDU incomplete (a field runs past the end)</translation>
    </message>
    <message>
        <source>地址长度无效</source>
        <translation>invalid address length</translation>
    </message>
    <message>
        <source>不支持的消息类型</source>
        <translation>unsupported message type</translation>
    </message>
    <message>
        <source>压缩编码,无法解码</source>
        <translation>compressed coding, cannot be decoded</translation>
    </message>
    <message>
        <source>用户数据长度与内容不符</source>
        <translation>user data length does not match the content</translation>
    </message>
    <message>
        <source>用户数据之后还有多余字节</source>
        <translation>extra bytes after the user data</translation>
    </message>
    <message>
        <source>SMS-DELIVER (收到的短信)</source>
        <translation>SMS-DELIVER (received SMS)</translation>
    </message>
    <message>
        <source>SMS-SUBMIT (发出的短信), 参考号 %1</source>
        <translation>SMS-SUBMIT (sent SMS), reference %1</translation>
    </message>
    <message>
        <source>SMS-STATUS-REPORT (状态报告), 参考号 %1</source>
        <translation>SMS-STATUS-REPORT (status report), reference %1</translation>
    </message>
    <message>
        <source>短消息中心: %1</source>
        <translation>SMS centre: %1</translation>
    </message>
    <message>
        <source>短消息中心: 模块中保存的号码</source>
        <translation>SMS centre: the number stored in the module</translation>
    </message>
    <message>
        <source>发件人: %1</source>
        <translation>From: %1</translation>
    </message>
    <message>
        <source>收件人: %1</source>
        <translation>To: %1</translation>
    </message>
    <message>
        <source>时间: %1</source>
        <translation>Time: %1</translation>
    </message>
    <message>
        <source>处理时间: %1</source>
        <translation>Discharge time: %1</translation>
    </message>
    <message>
        <source>状态: %1 (%2)</source>
        <translation>Status: %1 (%2)</translation>
    </message>
    <message>
        <source>已送达</source>
        <translation>delivered</translation>
    </message>
    <message>
        <source>已完成</source>
        <translation>completed</translation>
    </message>
    <message>
        <source>仍在尝试</source>
        <translation>still trying</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>有效期: %1</source>
        <translation>Validity: %1</translation>
    </message>
    <message>
        <source>GSM 7位默认字母表</source>
        <translation>GSM 7-bit default alphabet</translation>
    </message>
    <message>
        <source>8位数据</source>
        <translation>8-bit data</translation>
    </message>
    <message>
        <source>编码: %1 (DCS %2)</source>
        <translation>Coding: %1 (DCS %2)</translation>
    </message>
    <message>
        <source>, %1 类</source>
        <translation>, class %1</translation>
    </message>
    <message>
        <source>长短信: 第 %1/%2 部分, %3位参考号 %4</source>
        <translation>Long SMS: part %1/%2, %3-bit reference %4</translation>
    </message>
    <message>
        <source>用户数据头: %1</source>
        <translation>User data header: %1</translation>
    </message>
    <message>
        <source>数据: %1</source>
        <translation>Data: %1</translation>
    </message>
    <message>
        <source>内容: %1</source>
        <translation>Text: %1</translation>
    </message>
    <message>
        <source>PDU无法解码: %1</source>
        <translation>PDU cannot be decoded: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n 天</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 小时</source>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 分钟</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>用户数据长度: %n 个7位字符</source>
        <translation>
            <numerusform>User data length: %n 7-bit character</numerusform>
            <numerusform>User data length: %n 7-bit characters</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>用户数据长度: %n 字节</source>
        <translation>
            <numerusform>User data length: %n byte</numerusform>
            <numerusform>User data length: %n bytes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrafficActions</name>
    <message>
        <source>复制所选行</source>
        <translation>Copy selected rows</translation>
    </message>
    <message>
        <source>保存记录为文本...</source>
        <translation>Save log as text...</translation>
    </message>
    <message>
        <source>保存接收的原始数据...</source>
        <translation>Save received raw data...</translation>
    </message>
    <message>
        <source>保存会话 (可用模拟器回放)...</source>
        <translation>Save session (for replay in the simulator)...</translation>
    </message>
    <message>
        <source>上一次保存还没有完成。</source>
        <translation>The previous save has not finished yet.</translation>
    </message>
    <message>
        <source>保存通信记录为文本</source>
        <translation>Save traffic log as text</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>保存接收的原始数据</source>
        <translation>Save received raw data</translation>
    </message>
    <message>
        <source>二进制文件 (*.bin);;所有文件 (*)</source>
        <translation>Binary files (*.bin);;All files (*)</translation>
    </message>
    <message>
        <source>保存会话记录</source>
        <translation>Save session transcript</translation>
    </message>
    <message>
        <source>会话记录 (*.transcript);;所有文件 (*)</source>
        <translation>Session transcripts (*.transcript);;All files (*)</translation>
    </message>
    <message>
        <source>保存失败: %1</source>
        <translation>Saving failed: %1</translation>
    </message>
    <message>
        <source>正在保存 %1</source>
        <translation>Saving %1</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>使用本机时区的时间</source>
        <translation>Times in this computer&apos;s zone</translation>
    </message>
    <message>
        <source>不选: 中国时间 (UTC+8)</source>
        <translation>Unchecked: China time (UTC+8)</translation>
    </message>
</context>
<context>
    <name>TrafficLogModel</name>
    <message>
        <source>…(共 %1 字节)</source>
        <translation>…(%1 bytes in all)</translation>
    </message>
</context>
<context>
    <name>TrafficLogView</name>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>全选(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
</context>
</TS>
