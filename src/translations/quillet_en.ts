<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AtCatalogue</name>
    <message>
        <source>识别</source>
        <translation>Identification</translation>
    </message>
    <message>
        <source>网络</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>短信</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>GPRS 与 TCP</source>
        <translation>GPRS and TCP</translation>
    </message>
    <message>
        <source>通话</source>
        <translation>Calls</translation>
    </message>
    <message>
        <source>电源与时钟</source>
        <translation>Power and clock</translation>
    </message>
    <message>
        <source>测试模块是否应答 (也用于自动波特率同步)</source>
        <translation>Test whether the module answers (also syncs autobaud)</translation>
    </message>
    <message>
        <source>显示产品信息</source>
        <translation>Show product information</translation>
    </message>
    <message>
        <source>读取制造商</source>
        <translation>Read the manufacturer</translation>
    </message>
    <message>
        <source>读取型号</source>
        <translation>Read the model</translation>
    </message>
    <message>
        <source>读取软件版本</source>
        <translation>Read the software revision</translation>
    </message>
    <message>
        <source>读取 IMEI (模块序列号)</source>
        <translation>Read the IMEI (module serial number)</translation>
    </message>
    <message>
        <source>读取 IMSI (SIM 卡用户号)</source>
        <translation>Read the IMSI (SIM subscriber number)</translation>
    </message>
    <message>
        <source>读取 SIM 卡的 ICCID</source>
        <translation>Read the SIM card&apos;s ICCID</translation>
    </message>
    <message>
        <source>关闭 (0) 或打开 (1) 命令回显</source>
        <translation>Command echo off (0) or on (1)</translation>
    </message>
    <message>
        <source>错误报告: 0 只报 ERROR, 1 数字代码, 2 文字说明</source>
        <translation>Error reports: 0 plain ERROR, 1 numeric codes, 2 words</translation>
    </message>
    <message>
        <source>查询 SIM 卡状态 (是否需要 PIN)</source>
        <translation>Ask the SIM state (whether a PIN is needed)</translation>
    </message>
    <message>
        <source>输入 SIM 卡 PIN 码</source>
        <translation>Enter the SIM PIN</translation>
    </message>
    <message>
        <source>查询信号强度</source>
        <translation>Ask the signal strength</translation>
    </message>
    <message>
        <source>查询网络注册状态</source>
        <translation>Ask the network registration</translation>
    </message>
    <message>
        <source>注册状态变化时主动报告 (2: 带位置区和小区)</source>
        <translation>Report registration changes (2: with area and cell)</translation>
    </message>
    <message>
        <source>查询当前运营商</source>
        <translation>Ask the current operator</translation>
    </message>
    <message>
        <source>搜索可用运营商 (可能需要数十秒)</source>
        <translation>Search available operators (can take tens of seconds)</translation>
    </message>
    <message>
        <source>发送 USSD 查询 (如话费余额)</source>
        <translation>Send a USSD request (such as the balance)</translation>
    </message>
    <message>
        <source>短信格式: 0 PDU 模式, 1 文本模式</source>
        <translation>SMS format: 0 PDU mode, 1 text mode</translation>
    </message>
    <message>
        <source>查询短信中心号码</source>
        <translation>Ask the SMS centre number</translation>
    </message>
    <message>
        <source>设置短信中心号码</source>
        <translation>Set the SMS centre number</translation>
    </message>
    <message>
        <source>新短信到达时报告 +CMTI</source>
        <translation>Report new messages with +CMTI</translation>
    </message>
    <message>
        <source>列出短信 (PDU 模式: 4 全部; 文本模式: &quot;ALL&quot;)</source>
        <translation>List messages (PDU mode: 4 all; text mode: &quot;ALL&quot;)</translation>
    </message>
    <message>
        <source>读取指定位置的短信</source>
        <translation>Read the message at an index</translation>
    </message>
    <message>
        <source>删除指定位置的短信</source>
        <translation>Delete the message at an index</translation>
    </message>
    <message>
        <source>文本模式发送短信: 等 &quot;&gt;&quot; 后输入内容, 以 Ctrl-Z (0x1A) 结束</source>
        <translation>Send an SMS in text mode: after &quot;&gt;&quot; type the text, end with Ctrl-Z (0x1A)</translation>
    </message>
    <message>
        <source>查询短信存储器的用量</source>
        <translation>Ask how full the message stores are</translation>
    </message>
    <message>
        <source>查询 GPRS 是否附着</source>
        <translation>Ask whether GPRS is attached</translation>
    </message>
    <message>
        <source>查询 GPRS 注册状态</source>
        <translation>Ask the GPRS registration</translation>
    </message>
    <message>
        <source>设置 APN, 开始任务</source>
        <translation>Set the APN and start the task</translation>
    </message>
    <message>
        <source>激活移动场景 (建立 GPRS 连接)</source>
        <translation>Bring up the wireless connection (GPRS)</translation>
    </message>
    <message>
        <source>读取本机 IP 地址</source>
        <translation>Read the local IP address</translation>
    </message>
    <message>
        <source>查询 TCP/IP 连接状态</source>
        <translation>Ask the TCP/IP connection state</translation>
    </message>
    <message>
        <source>建立 TCP 连接</source>
        <translation>Open a TCP connection</translation>
    </message>
    <message>
        <source>发送数据: 等 &quot;&gt;&quot; 后输入, 以 Ctrl-Z 结束</source>
        <translation>Send data: after &quot;&gt;&quot; type it, end with Ctrl-Z</translation>
    </message>
    <message>
        <source>关闭 TCP 连接</source>
        <translation>Close the TCP connection</translation>
    </message>
    <message>
        <source>关闭移动场景 (复位 IP 协议栈)</source>
        <translation>Shut the wireless connection (reset the IP stack)</translation>
    </message>
    <message>
        <source>拨打语音电话 (分号不能少)</source>
        <translation>Dial a voice call (the semicolon is needed)</translation>
    </message>
    <message>
        <source>接听来电</source>
        <translation>Answer an incoming call</translation>
    </message>
    <message>
        <source>挂断电话</source>
        <translation>Hang up</translation>
    </message>
    <message>
        <source>来电时显示对方号码 (+CLIP)</source>
        <translation>Show the caller&apos;s number on incoming calls (+CLIP)</translation>
    </message>
    <message>
        <source>列出当前通话</source>
        <translation>List the current calls</translation>
    </message>
    <message>
        <source>查询电源电压和电量</source>
        <translation>Ask the supply voltage and charge</translation>
    </message>
    <message>
        <source>查询模块功能状态</source>
        <translation>Ask the functionality level</translation>
    </message>
    <message>
        <source>设置功能: 0 最少, 1 全功能, 4 关闭射频</source>
        <translation>Set functionality: 0 minimum, 1 full, 4 radio off</translation>
    </message>
    <message>
        <source>正常关机</source>
        <translation>Power down normally</translation>
    </message>
    <message>
        <source>读取模块时钟</source>
        <translation>Read the module&apos;s clock</translation>
    </message>
    <message>
        <source>设置模块时钟 (时区以 15 分钟为单位)</source>
        <translation>Set the module&apos;s clock (zone in quarters of an hour)</translation>
    </message>
    <message>
        <source>保存当前设置</source>
        <translation>Save the current settings</translation>
    </message>
</context>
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
    <name>CAtCatalogueDlg</name>
    <message>
        <source>常用命令</source>
        <translation>Common commands</translation>
    </message>
    <message>
        <source>搜索(&amp;S):</source>
        <translation>&amp;Search:</translation>
    </message>
    <message>
        <source>命令或说明中的文字, 如 CSQ 或 信号</source>
        <translation>Text of a command or its meaning, such as CSQ or signal</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>含义</source>
        <translation>Meaning</translation>
    </message>
    <message>
        <source>放入命令缓冲区</source>
        <translation>Put into the command buffer</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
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
    <message>
        <source>回复含义:</source>
        <translation>Reply means:</translation>
    </message>
    <message>
        <source>发送命令后, 这里说明模块回复的含义</source>
        <translation>After a command is sent, this line says what the module&apos;s reply means</translation>
    </message>
    <message>
        <source>模块最近一次回复的含义</source>
        <translation>What the module&apos;s last reply means</translation>
    </message>
    <message>
        <source>常用命令…</source>
        <translation>Commands…</translation>
    </message>
    <message>
        <source>常用命令</source>
        <translation>Common commands</translation>
    </message>
    <message>
        <source>间隔:</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>不限</source>
        <translation>no limit</translation>
    </message>
    <message>
        <source>次数:</source>
        <translation>Times:</translation>
    </message>
    <message>
        <source>重复发送</source>
        <translation>Repeat send</translation>
    </message>
    <message>
        <source>模块回复了, 但其中没有本工具能说明的代码</source>
        <translation>The module replied, but with no code this tool can explain</translation>
    </message>
    <message>
        <source>等待回复…</source>
        <translation>Waiting for the reply…</translation>
    </message>
    <message numerus="yes">
        <source>串口已关闭, 重复发送已停止 (已发送 %n 次)</source>
        <translation>
            <numerusform>Port closed; repeat send stopped (sent %n time)</numerusform>
            <numerusform>Port closed; repeat send stopped (sent %n times)</numerusform>
        </translation>
    </message>
    <message>
        <source>间隔太短: 至少 %1 ms (模块回复的等待时间), 未开始重复发送</source>
        <translation>Interval too short: at least %1 ms (the time a reply is waited for); repeat send not started</translation>
    </message>
    <message>
        <source>命令缓冲区是空的, 没有可重复发送的内容</source>
        <translation>The command buffer is empty: nothing to repeat</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message numerus="yes">
        <source>串口未打开, 重复发送已停止 (已发送 %n 次)</source>
        <translation>
            <numerusform>Port not open; repeat send stopped (sent %n time)</numerusform>
            <numerusform>Port not open; repeat send stopped (sent %n times)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已发送 %1/%n 次</source>
        <translation>
            <numerusform>Sent %1 of %n time</numerusform>
            <numerusform>Sent %1 of %n times</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已发送 %n 次</source>
        <translation>
            <numerusform>Sent %n time</numerusform>
            <numerusform>Sent %n times</numerusform>
        </translation>
    </message>
    <message>
        <source>最近命令</source>
        <translation>Recent commands</translation>
    </message>
    <message>
        <source>最近发送的命令 (最多 %1 条); 选中一条放入命令缓冲区</source>
        <translation>Commands sent lately (up to %1); choose one to put it into the command buffer</translation>
    </message>
    <message>
        <source>没有得到最终结果: %1</source>
        <translation>No final result: %1</translation>
    </message>
    <message>
        <source>未发出: 命令末尾没有回车 (CR), 模块收到 CR 才回答。请按 Enter 后再发送; 这些字节会并入下一条命令</source>
        <translation>Not sent: the command has no carriage return (CR) at its end, and the module answers only after a CR. Press Enter and send again; these bytes will go with the next command</translation>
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
        <source>初始化模块不成功</source>
        <translation>Module initialisation failed</translation>
    </message>
    <message>
        <source>模块初始化中断: %1 (%2)</source>
        <translation>Initialisation interrupted: %1 (%2)</translation>
    </message>
    <message>
        <source>socket:// 端口没有自己的波特率: 所选的 %1 只用于估计进度</source>
        <translation>A socket:// port has no baud rate of its own: the %1 chosen counts for estimates only</translation>
    </message>
    <message>
        <source>socket:// 没有远程波特率: %1 只用于估计</source>
        <translation>socket://: no remote rate, %1 for estimates only</translation>
    </message>
    <message>
        <source>模块拒绝了 %1, 挂断可能无效</source>
        <translation>The module refused %1; hanging up may not work</translation>
    </message>
    <message>
        <source>模块系列</source>
        <translation>Module family</translation>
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
</context>
<context>
    <name>CMainDlg</name>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>关于 Quillet (&amp;A)...</source>
        <translation>&amp;About Quillet...</translation>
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
        <source>命令 %1 未得到最终结果: %2</source>
        <translation>Command %1 got no final result: %2</translation>
    </message>
    <message>
        <source>迟到的回复: 命令 %1 已经结束, 回复不再交给页面</source>
        <translation>Late reply: command %1 has already ended, so the reply goes to no page</translation>
    </message>
    <message>
        <source>命令 %1 未发出: %2</source>
        <translation>Command %1 was not sent: %2</translation>
    </message>
    <message>
        <source>已打开串口 %1, %2 波特</source>
        <translation>Port %1 opened at %2 baud</translation>
    </message>
    <message>
        <source>已关闭串口 %1</source>
        <translation>Port %1 closed</translation>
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
    <message>
        <source>彩信发送已中止: %1 未得到回复 (%2)</source>
        <translation>MMS sending stopped: no reply to %1 (%2)</translation>
    </message>
    <message numerus="yes">
        <source>%1 %n 字节已写出, 等待模块确认</source>
        <translation>
            <numerusform>%1 %n byte written, waiting for the module</numerusform>
            <numerusform>%1 %n bytes written, waiting for the module</numerusform>
        </translation>
    </message>
    <message>
        <source>此模块 (%1) 不提供彩信功能, 未发送</source>
        <translation>This module (%1) offers no MMS; nothing was sent</translation>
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
    <message>
        <source>呼叫未得到回复: %1</source>
        <translation>The call got no reply: %1</translation>
    </message>
    <message>
        <source>呼叫已取消</source>
        <translation>Call cancelled</translation>
    </message>
    <message>
        <source>对方振铃......</source>
        <translation>Ringing at the far end......</translation>
    </message>
    <message>
        <source>通话中 %1</source>
        <translation>In call %1</translation>
    </message>
    <message>
        <source>通话中 %1  %2</source>
        <translation>In call %1  %2</translation>
    </message>
    <message>
        <source>通话结束 %1</source>
        <translation>Call ended %1</translation>
    </message>
    <message>
        <source>按一下删除一位, 长按清空号码</source>
        <translation>Press to erase one digit, hold to clear the number</translation>
    </message>
    <message>
        <source>%1 (按键音未发出)</source>
        <translation>%1 (tone not sent)</translation>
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
    <name>CSmsInboxView</name>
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
        <source>先读取短信存储, 说明其中有多少条短信, 确认后全部删除</source>
        <translation>Lists the message store first, says how many messages it holds, and deletes them all once you confirm</translation>
    </message>
    <message>
        <source>收件箱</source>
        <translation>Inbox</translation>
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
        <source>未读</source>
        <translation>Unread</translation>
    </message>
    <message>
        <source>已读</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>模块尚未被初始化</source>
        <translation>The module is not initialised yet</translation>
    </message>
    <message>
        <source>请先在收件箱中选择要删除的短信</source>
        <translation>Please select the SMS to delete in the inbox first</translation>
    </message>
    <message>
        <source>短信存储中没有短信</source>
        <translation>the message store is empty</translation>
    </message>
    <message numerus="yes">
        <source>短信存储中共有%n条短信 (已列在收件箱中)。全部删除? 删除后无法恢复。</source>
        <translation>
            <numerusform>The message store holds %n SMS (listed in the inbox). Delete it? It cannot be undone.</numerusform>
            <numerusform>The message store holds %n SMS (listed in the inbox). Delete them all? They cannot be undone.</numerusform>
        </translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确认期间收到了新短信, 未删除任何短信; 请先查看新短信</source>
        <translation>A new SMS arrived while you were asked: nothing was deleted. Please look at the new SMS first</translation>
    </message>
    <message>
        <source>收件箱: 有新短信</source>
        <translation>Inbox: new SMS</translation>
    </message>
    <message>
        <source>时间: %1</source>
        <translation>Time: %1</translation>
    </message>
    <message>
        <source>发件人: %1</source>
        <translation>From: %1</translation>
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
存储位置: %1 %2</source>
        <translation>
Stored at: %1 %2</translation>
    </message>
    <message>
        <source>收件箱: 尚未读取 (点击“读取短信”)</source>
        <translation>Inbox: not read yet (click “Read SMS”)</translation>
    </message>
    <message numerus="yes">
        <source>收件箱: 尚未读取全部; 新收到%n条</source>
        <translation>
            <numerusform>Inbox: not all read yet; %n new message</numerusform>
            <numerusform>Inbox: not all read yet; %n new messages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>收件箱: %n条短信</source>
        <translation>
            <numerusform>Inbox: %n message</numerusform>
            <numerusform>Inbox: %n messages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n条未读</source>
        <translation>
            <numerusform>, %n is unread</numerusform>
            <numerusform>, %n are unread</numerusform>
        </translation>
    </message>
    <message>
        <source>新短信: %1</source>
        <translation>New message: %1</translation>
    </message>
    <message numerus="yes">
        <source>新短信: %1 (%n 部分)</source>
        <translation>
            <numerusform>New message: %1 (%n part)</numerusform>
            <numerusform>New message: %1 (%n parts)</numerusform>
        </translation>
    </message>
    <message>
        <source>新短信: %1 (%2 部分, 缺 %3 部分)</source>
        <translation>New message: %1 (%2 parts, %3 missing)</translation>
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
        <source>超过70个字符时分成多条发送(每条67个字符; 全是GSM 7位字母表的字符时每条160个, 分条时153个), 接收方手机自动合并</source>
        <translation>Over 70 characters, the text is sent in several parts (67 characters each; 160 a message and 153 a part when every character is in the GSM 7-bit alphabet) that the receiving phone joins</translation>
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
        <source>收到新信短信息</source>
        <translation>New SMS received</translation>
    </message>
    <message numerus="yes">
        <source>共%1条短信, 第%1条还可输入%n个字符</source>
        <translation>
            <numerusform>%1 SMS in all; part %1 has room for %n more character</numerusform>
            <numerusform>%1 SMS in all; part %1 has room for %n more characters</numerusform>
        </translation>
    </message>
    <message>
        <source>发送状态</source>
        <translation>Send status</translation>
    </message>
    <message numerus="yes">
        <source>用同一参考号发送其余 %n 部分? 接收方手机会把它们与已发出的部分合为一条短信.</source>
        <translation>
            <numerusform>Send the remaining %n part under the same reference? The recipient&apos;s phone joins it with the parts already sent.</numerusform>
            <numerusform>Send the remaining %n parts under the same reference? The recipient&apos;s phone joins them with the parts already sent.</numerusform>
        </translation>
    </message>
    <message>
        <source>发送其余部分</source>
        <translation>Send the rest</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>字数上限</source>
        <translation>Length limit</translation>
    </message>
    <message>
        <source>已达70字, 勾选“长短信”可发送更长的信息</source>
        <translation>70 characters reached: tick &quot;Long&quot; to send a longer message</translation>
    </message>
    <message>
        <source>GSM 7位编码: 每条160个字符</source>
        <translation>GSM 7-bit coding: 160 characters a message</translation>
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
    <message>
        <source>发送未完成 (%1), 其余数据未发送</source>
        <translation>Sending not completed (%1); the rest of the data was not sent</translation>
    </message>
    <message>
        <source>命令 %1 未完成: %2</source>
        <translation>Command %1 not completed: %2</translation>
    </message>
    <message>
        <source>此模块 (%1) 的 UDP 须每次发送指明对方地址, 本页只支持 TCP</source>
        <translation>This module (%1) names the peer with every UDP send; this page supports TCP only</translation>
    </message>
    <message>
        <source>开启网络失败 (%1)</source>
        <translation>Could not open the network (%1)</translation>
    </message>
    <message>
        <source>连接失败 (%1)</source>
        <translation>Connection failed (%1)</translation>
    </message>
    <message>
        <source>发送失败 (%1)</source>
        <translation>Send failed (%1)</translation>
    </message>
</context>
<context>
    <name>CWindowFoot</name>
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
        <source>%1; %2</source>
        <translation>%1; %2</translation>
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
        <source>收到新短信</source>
        <translation>New SMS received</translation>
    </message>
    <message>
        <source>转到短信页</source>
        <translation>Go to SMS page</translation>
    </message>
    <message>
        <source>模块: %1</source>
        <translation>Module: %1</translation>
    </message>
    <message>
        <source>模块: %1; %2</source>
        <translation>Module: %1; %2</translation>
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
    <name>HealthText</name>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>%1 dBm</source>
        <translation>%1 dBm</translation>
    </message>
    <message>
        <source>无信号</source>
        <translation>No signal</translation>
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
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>%1 %2, RSRP %3 dBm, RSRQ %4 dB</source>
        <translation>%1 %2, RSRP %3 dBm, RSRQ %4 dB</translation>
    </message>
</context>
<context>
    <name>IdentifySequence</name>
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
    <name>QuilletCli</name>
    <message>
        <source>命令要求输入数据 (&quot;&gt;&quot;), 已用 ESC 取消</source>
        <translation>The command asks for data (&quot;&gt;&quot;); cancelled with ESC</translation>
    </message>
    <message>
        <source>--port 需要一个串口名</source>
        <translation>--port needs a serial port name</translation>
    </message>
    <message>
        <source>错误的波特率: %1 (可用: 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200)</source>
        <translation>Wrong baud rate: %1 (use 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200)</translation>
    </message>
    <message>
        <source>--centre 需要一个号码 (数字, 开头可以有一个+号), 而不是 &quot;%1&quot;</source>
        <translation>--centre needs a number (digits, one + at the start at most), not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--timeout 需要大于 0、至多 3600 的秒数, 而不是 &quot;%1&quot;</source>
        <translation>--timeout needs seconds above 0 and at most 3600, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>未知的选项 %1</source>
        <translation>Unknown option %1</translation>
    </message>
    <message>
        <source>缺少命令</source>
        <translation>No command given</translation>
    </message>
    <message>
        <source>%1 的参数数目不对</source>
        <translation>Wrong number of arguments for %1</translation>
    </message>
    <message>
        <source>at 需要一条命令</source>
        <translation>at needs a command</translation>
    </message>
    <message>
        <source>命令中不能有回车、换行或 Ctrl-Z</source>
        <translation>A command cannot hold CR, LF or Ctrl-Z</translation>
    </message>
    <message>
        <source>用法: sms send 号码 文本</source>
        <translation>Usage: sms send NUMBER TEXT</translation>
    </message>
    <message>
        <source>收件人号码只能包含数字,开头可以有一个+号 (空格和 - 可以有), 而不是 &quot;%1&quot;</source>
        <translation>The recipient number may only hold digits, with one + at the start (blanks and - may group them), not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>请填写短消息内容</source>
        <translation>Please enter the message</translation>
    </message>
    <message>
        <source>sms list 不带参数</source>
        <translation>sms list takes no arguments</translation>
    </message>
    <message>
        <source>用法: sms %1 序号 (1 到 65535)</source>
        <translation>Usage: sms %1 INDEX (1 to 65535)</translation>
    </message>
    <message>
        <source>sms 需要 send, list, read 或 delete</source>
        <translation>sms needs send, list, read or delete</translation>
    </message>
    <message>
        <source>未知的命令 %1</source>
        <translation>Unknown command %1</translation>
    </message>
    <message>
        <source>至少需要一个 --port</source>
        <translation>At least one --port is needed</translation>
    </message>
    <message>
        <source>只有 identify 和 health 可以用于多个串口</source>
        <translation>Only identify and health run on several ports</translation>
    </message>
    <message>
        <source>--centre 只用于 sms send</source>
        <translation>--centre is for sms send only</translation>
    </message>
    <message>
        <source>--timeout 只用于 at、call 和 answer</source>
        <translation>--timeout is for at, call and answer only</translation>
    </message>
    <message>
        <source>%1 不存在</source>
        <translation>%1 does not exist</translation>
    </message>
    <message>
        <source>quillet-cli: %1: 串口设备已断开</source>
        <translation>quillet-cli: %1: the serial device was disconnected</translation>
    </message>
    <message>
        <source>制造商</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>软件版本</source>
        <translation>Revision</translation>
    </message>
    <message>
        <source>良好</source>
        <translation>good</translation>
    </message>
    <message>
        <source>有问题</source>
        <translation>not good</translation>
    </message>
    <message>
        <source>SIM 卡</source>
        <translation>SIM</translation>
    </message>
    <message>
        <source>信号</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>注册</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>运营商</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>诊断</source>
        <translation>Diagnosis</translation>
    </message>
    <message>
        <source>模块回复错误</source>
        <translation>The module answered with an error</translation>
    </message>
    <message>
        <source>无法读取 SIM 卡中的短信中心号码 (AT+CSCA?); 请用 --centre 指定</source>
        <translation>Could not read the SMS centre stored on the SIM (AT+CSCA?); give one with --centre</translation>
    </message>
    <message>
        <source>SIM 卡中没有可用的短信中心号码; 请用 --centre 指定</source>
        <translation>The SIM holds no usable SMS centre number; give one with --centre</translation>
    </message>
    <message>
        <source>未读</source>
        <translation>unread</translation>
    </message>
    <message>
        <source>已读</source>
        <translation>read</translation>
    </message>
    <message>
        <source>未发送</source>
        <translation>unsent</translation>
    </message>
    <message>
        <source>已发送</source>
        <translation>sent</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message numerus="yes">
        <source>(%n 部分)</source>
        <translation>
            <numerusform>(%n part)</numerusform>
            <numerusform>(%n parts)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: 没有短信</source>
        <translation>%1: no messages</translation>
    </message>
    <message>
        <source>位置 %1 没有短信</source>
        <translation>No message at %1</translation>
    </message>
    <message>
        <source>已删除短信 %1</source>
        <translation>Message %1 deleted</translation>
    </message>
    <message>
        <source>%1: 正在发送第 %2/%3 部分</source>
        <translation>%1: sending part %2/%3</translation>
    </message>
    <message>
        <source>%1: 第 %2/%3 部分已发送</source>
        <translation>%1: part %2/%3 sent</translation>
    </message>
    <message numerus="yes">
        <source>已发送到 %1 (%n 部分, 参考号 %2)</source>
        <translation>
            <numerusform>Sent to %1 (%n part, reference %2)</numerusform>
            <numerusform>Sent to %1 (%n parts, references %2)</numerusform>
        </translation>
    </message>
    <message>
        <source>短消息内容中有无法发送的字符(如表情符号), 未发送</source>
        <translation>The message holds characters that cannot be sent (such as emoji); nothing was sent</translation>
    </message>
    <message>
        <source>--lang 需要 zh 或 en</source>
        <translation>--lang needs zh or en</translation>
    </message>
    <message>
        <source>详见 quillet-cli --help</source>
        <translation>See quillet-cli --help</translation>
    </message>
    <message>
        <source>用法:
  quillet-cli --port DEV [--port DEV2 ...] [--baud N] [--json] identify
  quillet-cli --port DEV [--port DEV2 ...] [--baud N] [--json] health
  quillet-cli --port DEV [--baud N] [--json] sms send [--centre N] NUMBER TEXT
  quillet-cli --port DEV [--baud N] [--json] sms list | sms read INDEX | sms delete INDEX
  quillet-cli --port DEV [--baud N] [--json] at COMMAND [--timeout S]
  quillet-cli --port DEV [--baud N] [--json] watch

命令:
  identify     读取制造商、型号、软件版本、IMEI 和 IMSI (与窗口的“初始化”相同)
  health       检测 SIM 卡、信号、网络注册、GPRS 附着和运营商 (只读)
  sms send     发送短信; 长文本分几部分发送
  sms list     列出 SIM 卡中的短信 (长短信的各部分合在一起)
  sms read     读取一条短信
  sms delete   删除一条短信
  at           发送一条 AT 命令, 打印回复及其解释
  watch        打印模块主动上报的代码 (RING, +CMTI, +CREG ...) 及其解释, 直到 Ctrl-C

选项:
  --port DEV   串口, 如 /dev/ttyUSB0; identify 和 health 可以给多个, 同时检测
  --baud N     波特率 (默认 115200)
  --json       每个串口 (或每条短信) 输出一行 JSON 对象
  --timeout S  at: 等待最终结果的秒数 (默认: 按命令而定, 多数为 10 秒)
  --centre N   sms send: 短消息中心号码 (默认: SIM 卡中保存的, AT+CSCA?)
  --lang zh|en 输出的语言 (默认: 跟随系统语言)
  --help       显示本帮助; --version 显示版本

health 的“良好”: SIM 卡就绪、已注册 (本地或漫游) 且有信号;
信号弱或 GPRS 未附着仍算良好 (可以发送短信), 诊断中会说明。

退出码:
  0  成功 (health: 每个串口都良好)
  1  模块回复了错误 (附带解释) 或没有按时回复; health: 有串口不良好
  2  用法错误
  3  无法打开串口 (附带原因: 权限、被占用、ModemManager)
  130 被 Ctrl-C (SIGINT) 中断 (watch 除外: 它以 0 结束)
  143 被 SIGTERM 中断 (watch 除外)
      sms send 被中断时先用 ESC 取消模块的输入提示符, 再说明已发送几部分
多个串口时, 退出码取各串口中最大的一个。
</source>
        <translation>Usage:
  quillet-cli --port DEV [--port DEV2 ...] [--baud N] [--json] identify
  quillet-cli --port DEV [--port DEV2 ...] [--baud N] [--json] health
  quillet-cli --port DEV [--baud N] [--json] sms send [--centre N] NUMBER TEXT
  quillet-cli --port DEV [--baud N] [--json] sms list | sms read INDEX | sms delete INDEX
  quillet-cli --port DEV [--baud N] [--json] at COMMAND [--timeout S]
  quillet-cli --port DEV [--baud N] [--json] watch

Commands:
  identify     read the manufacturer, model, revision, IMEI and IMSI (as the window&apos;s &quot;Initialise&quot;)
  health       check the SIM card, signal, network registration, GPRS attach and operator (read only)
  sms send     send an SMS; a long text goes in parts
  sms list     list the messages on the SIM card (the parts of a long message joined)
  sms read     read one message
  sms delete   delete one message
  at           send one AT command, print its reply and what it means
  watch        print the codes the module sends of its own (RING, +CMTI, +CREG ...) and what they mean, until Ctrl-C

Options:
  --port DEV   serial port, such as /dev/ttyUSB0; identify and health take several and check them at once
  --baud N     baud rate (default 115200)
  --json       one JSON object per line for each port (or each message)
  --timeout S  at: seconds to wait for the final result (default: by command, mostly 10 seconds)
  --centre N   sms send: the SMS centre number (default: the one stored on the SIM, AT+CSCA?)
  --lang zh|en language of the output (default: the system&apos;s)
  --help       show this help; --version shows the version

health &quot;good&quot;: the SIM card is ready, the module is registered (home or roaming) and has a signal;
a weak signal or GPRS not attached still count as good (an SMS goes through); the diagnosis says so.

Exit codes:
  0  success (health: every port is good)
  1  the module answered with an error (explained) or not in time; health: a port is not good
  2  usage
  3  a serial port cannot be opened (with the cause: permission, busy, ModemManager)
  130 interrupted by Ctrl-C (SIGINT) (except watch, which ends with 0)
  143 interrupted by SIGTERM (except watch)
      an interrupted sms send first cancels the module&apos;s input prompt with ESC, then says how many parts went
With several ports the exit code is the highest of the ports&apos;.
</translation>
    </message>
    <message>
        <source>被 %1 中断</source>
        <translation>interrupted by %1</translation>
    </message>
    <message numerus="yes">
        <source>已发送 %1/%n 部分</source>
        <translation>
            <numerusform>%1 of %n part sent</numerusform>
            <numerusform>%1 of %n parts sent</numerusform>
        </translation>
    </message>
    <message>
        <source>参考号 %1</source>
        <translation>references: %1</translation>
    </message>
    <message>
        <source>第 %1 部分已交给模块, 不知是否发出</source>
        <translation>part %1 was handed to the module; whether it went is not known</translation>
    </message>
    <message>
        <source>--interval 需要 0.5 到 3600 之间的秒数</source>
        <translation>--interval needs seconds between 0.5 and 3600</translation>
    </message>
    <message>
        <source>--signal 只用于 watch</source>
        <translation>--signal is only for watch</translation>
    </message>
    <message>
        <source>--interval 只用于 watch --signal</source>
        <translation>--interval is only for watch --signal</translation>
    </message>
    <message>
        <source>%1 dBm  %2/5 格</source>
        <translation>%1 dBm  %2/5 bars</translation>
    </message>
    <message>
        <source>RSRP %1 dBm  RSRQ %2 dB  %3/5 格</source>
        <translation>RSRP %1 dBm  RSRQ %2 dB  %3/5 bars</translation>
    </message>
    <message>
        <source>无 LTE 信号</source>
        <translation>No LTE signal</translation>
    </message>
    <message>
        <source>
watch --signal [--interval S]:
  另外每隔 S 秒 (默认 2, 至少 0.5) 读取一次信号 (AT+CSQ), 每次一行:
  时间 (ISO 8601, 带时区)、dBm、格数和 rssi; 用 --json 时每次一个 JSON 对象。
</source>
        <translation>
watch --signal [--interval S]:
  also reads the signal (AT+CSQ) every S seconds (default 2, at least 0.5), one line each:
  the time (ISO 8601, with its zone), dBm, bars and rssi; with --json one JSON object each.
</translation>
    </message>
    <message>
        <source>--resume 需要 参考号:部分 (参考号 0 到 255, 部分从 1 起), 而不是 &quot;%1&quot;</source>
        <translation>--resume needs REFERENCE:PART (reference 0 to 255, parts counted from 1), not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--ucs2 和 --resume 只用于 sms send</source>
        <translation>--ucs2 and --resume are for sms send only</translation>
    </message>
    <message>
        <source>--mark-read 只用于 sms list 和 sms read</source>
        <translation>--mark-read is for sms list and sms read only</translation>
    </message>
    <message numerus="yes">
        <source>已删除短信 %1 (%n 部分)</source>
        <translation>
            <numerusform>Message %1 deleted (%n part)</numerusform>
            <numerusform>Message %1 deleted (%n parts)</numerusform>
        </translation>
    </message>
    <message>
        <source>发送其余部分: quillet-cli --port %1 sms send --resume %2:%3 %4 TEXT</source>
        <translation>To send the rest: quillet-cli --port %1 sms send --resume %2:%3 %4 TEXT</translation>
    </message>
    <message numerus="yes">
        <source>--resume: 这条短信只有 %n 部分</source>
        <translation>
            <numerusform>--resume: this message has only %n part</numerusform>
            <numerusform>--resume: this message has only %n parts</numerusform>
        </translation>
    </message>
    <message>
        <source>收到了字节, 但没有一行可读: 波特率可能不对 (用 --baud 指定模块的波特率, 现在是 %1)</source>
        <translation>bytes came, but not one line could be read: the baud rate may be wrong (give the module&apos;s with --baud; it is %1 now)</translation>
    </message>
    <message>
        <source>quillet-cli: %1: 模块拒绝了 %2; 相应的上报不会出现</source>
        <translation>quillet-cli: %1: the module refused %2; those reports will not come</translation>
    </message>
    <message>
        <source>
更多选项:
  --quiet, -q  不在标准输出上打印结果 (错误仍打印到标准错误, 退出码不变)
  --verbose, -v  把每条发出的命令和收到的每一行带时间打印到标准错误
  --mark-read  sms list, sms read: 把未读短信标为已读 (默认保持未读: AT+CMGL=4,1, AT+CMGR=&lt;i&gt;,1)
  --ucs2       sms send: 总是用 UCS-2 (默认: 每个字符都在 GSM 7 位字母表中时用 7 位,
               每条 160 字符, 长短信每部分 153; €、[、{ 等占两个)
  --resume R:P sms send: 只发送长短信的第 P 部分及以后各部分, 用原来的参考号 R
               (部分发送失败时的输出会给出 R:P)
sms read 和 sms delete 对长短信的任何一部分的序号都作用于整条短信。
号码中的空格、- 和括号会被去掉。C/POSIX 语言环境下输出英文。
退出码 3 也表示串口在运行中断开 (如 watch 时拔出)。
</source>
        <translation>
More options:
  --quiet, -q  print no results on stdout (errors still go to stderr, the exit code is the same)
  --verbose, -v  print every command sent and every line received to stderr, with its time
  --mark-read  sms list, sms read: mark unread messages read (by default they stay unread: AT+CMGL=4,1, AT+CMGR=&lt;i&gt;,1)
  --ucs2       sms send: always UCS-2 (by default 7-bit when every character is in the GSM 7-bit alphabet,
               160 characters a message, 153 a part of a long one; €, [, { and a few more count two)
  --resume R:P sms send: send only part P and the parts after it of a long message, under its reference R
               (a partly sent message&apos;s output gives R:P)
sms read and sms delete act on the whole of a long message, given the index of any of its parts.
Blanks, - and brackets in a number are dropped. In the C/POSIX locale the output is in English.
Exit code 3 also means that a port went away while in use (unplugged during watch).
</translation>
    </message>
    <message>
        <source>已发送到 %1 (第 %2 到 %3 部分, 共 %4 部分, 参考号 %5)</source>
        <translation>Sent to %1 (parts %2 to %3 of %4, references %5)</translation>
    </message>
    <message>
        <source>已删除的部分: %1</source>
        <translation>parts deleted: %1</translation>
    </message>
    <message>
        <source>打开串口失败</source>
        <translation>Cannot open the port</translation>
    </message>
    <message>
        <source>--ports-from 需要一个文件名</source>
        <translation>--ports-from needs a file name</translation>
    </message>
    <message>
        <source>无法读取端口列表 %1</source>
        <translation>Cannot read the port list %1</translation>
    </message>
    <message>
        <source>端口列表 %1: %2</source>
        <translation>Port list %1: %2</translation>
    </message>
    <message>
        <source>端口列表 %1 中没有端口</source>
        <translation>The port list %1 names no port</translation>
    </message>
    <message>
        <source>第 %1 行: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>
网络串口 (ser2net):
  --port rfc2217://主机:端口   telnet 加 RFC 2217, 由 --baud 远程设置波特率 (8N1, 无流控)
  --port socket://主机:端口    原始 TCP; 远端串口的波特率由 ser2net 决定, --baud 只用于估计
  --ports-from FILE           从文件读取串口, 每行一个, # 之后为注释
</source>
        <translation>
Network ports (ser2net):
  --port rfc2217://HOST:PORT   telnet with RFC 2217: --baud sets the far port&apos;s rate (8N1, no flow control)
  --port socket://HOST:PORT    raw TCP; ser2net keeps the far port&apos;s rate, --baud counts for estimates only
  --ports-from FILE            read the ports from a file, one a line, # starts a comment
</translation>
    </message>
    <message>
        <source>模块系列</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>接入技术</source>
        <translation>Access</translation>
    </message>
    <message>
        <source>--for 需要大于 0、至多 3600 的秒数, 而不是 &quot;%1&quot;</source>
        <translation>--for needs seconds above 0 and at most 3600, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--dtmf 需要按键 (0-9、*、#、A-D)</source>
        <translation>--dtmf needs keys (0-9, *, #, A-D)</translation>
    </message>
    <message>
        <source>--dtmf 最多 %1 个按键, &quot;%2&quot; 有 %3 个</source>
        <translation>--dtmf takes at most %1 keys; &quot;%2&quot; has %3</translation>
    </message>
    <message>
        <source>--dtmf 只能包含按键 0-9、*、#、A-D, &quot;%1&quot; 中的 &quot;%2&quot; 不是按键</source>
        <translation>--dtmf takes the keys 0-9, *, #, A-D only; &quot;%2&quot; in &quot;%1&quot; is no key</translation>
    </message>
    <message>
        <source>用法: call 号码 [--for 秒] [--dtmf 按键]</source>
        <translation>Usage: call NUMBER [--for SECONDS] [--dtmf KEYS]</translation>
    </message>
    <message>
        <source>号码只能包含数字,开头可以有一个+号 (空格、-、. 和括号可以有), 而不是 &quot;%1&quot;</source>
        <translation>The number may hold digits only, with one leading + (blanks, -, . and brackets are allowed), not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--for 只用于 call 和 answer</source>
        <translation>--for is for call and answer only</translation>
    </message>
    <message>
        <source>--dtmf 只用于 call</source>
        <translation>--dtmf is for call only</translation>
    </message>
    <message>
        <source>
通话:
  quillet-cli --port DEV [--json] call NUMBER [--for S] [--dtmf KEYS] [--timeout S]
  quillet-cli --port DEV [--json] answer [--for S] [--timeout S]
  call    拨打 NUMBER (ATD&lt;号码&gt;;), 按模块的上报 (+CLCC, VOICE CALL) 跟踪通话;
          接通后依次发送按键音 KEYS (AT+VTS, 只能是 0-9 * # A-D),
          通话 S 秒后挂断 (ATH); --timeout: 等待接听的秒数 (默认 60), 到时挂断
  answer  等待来电 (RING, +CLIP, +CLCC; --timeout 秒, 默认 60), 用 ATA 接听,
          通话 S 秒后挂断
  --for S  接通后通话的秒数 (默认 5, 大于 0、至多 3600)
  两者都打印号码、接通时间 (ISO 8601, 带时区)、通话时长和由谁挂断。
  退出码 0: 已接通 (对方先挂断也算; 有 --dtmf 时每个按键音都已发出);
  1: 未接通, 附带原因 (对方忙、无人接听、无载波、无拨号音、模块的错误、
  没有来电、来电方先挂断)。被中断时先挂断, 再以 130 或 143 退出。
</source>
        <translation>
Calls:
  quillet-cli --port DEV [--json] call NUMBER [--for S] [--dtmf KEYS] [--timeout S]
  quillet-cli --port DEV [--json] answer [--for S] [--timeout S]
  call    dials NUMBER (ATD&lt;number&gt;;) and follows the call by the module's reports
          (+CLCC, VOICE CALL); once answered it sends the tones KEYS in order
          (AT+VTS; 0-9 * # A-D only) and hangs up (ATH) after S seconds;
          --timeout: seconds to wait for the answer (default 60), then it hangs up
  answer  waits for an incoming call (RING, +CLIP, +CLCC; --timeout seconds, default 60),
          answers it with ATA and hangs up after S seconds
  --for S  seconds to stay in the call once answered (default 5, above 0, at most 3600)
  Both print the number, when the call was answered (ISO 8601, with its zone),
  how long it lasted and who ended it.
  Exit code 0: answered (also when the far end hung up first; with --dtmf, every tone went);
  1: not answered, with the reason (busy, no answer, no carrier, no dial tone, the module's error,
  no call came, the caller hung up first). Interrupted, it hangs up first, then exits 130 or 143.
</translation>
    </message>
    <message>
        <source>模块拒绝了 %1</source>
        <translation>The module refused %1</translation>
    </message>
    <message>
        <source>串口设备已断开</source>
        <translation>The serial device was disconnected</translation>
    </message>
    <message>
        <source>%1 秒内无人接听, 已挂断</source>
        <translation>Not answered within %1 s; hung up</translation>
    </message>
    <message>
        <source>%1 秒内没有来电</source>
        <translation>No call came within %1 s</translation>
    </message>
    <message>
        <source>来电方在接听前挂断</source>
        <translation>The caller hung up before the answer</translation>
    </message>
    <message>
        <source>模块拒绝了按键音 %1: %2</source>
        <translation>The module refused the tone %1: %2</translation>
    </message>
    <message>
        <source>对方在按键音 %1 发出之前挂断</source>
        <translation>The far end hung up before the tones %1 went</translation>
    </message>
    <message>
        <source>挂断失败: %1</source>
        <translation>Hanging up failed: %1</translation>
    </message>
    <message>
        <source>呼叫 %1</source>
        <translation>call %1</translation>
    </message>
    <message>
        <source>来电</source>
        <translation>incoming call</translation>
    </message>
    <message>
        <source>来电 %1</source>
        <translation>incoming call from %1</translation>
    </message>
    <message>
        <source>已接通</source>
        <translation>answered</translation>
    </message>
    <message>
        <source>已接听</source>
        <translation>answered</translation>
    </message>
    <message>
        <source>未接通</source>
        <translation>not answered</translation>
    </message>
    <message>
        <source>未接听</source>
        <translation>not answered</translation>
    </message>
    <message>
        <source>接通时间</source>
        <translation>Answered at</translation>
    </message>
    <message>
        <source>通话时长</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>%1 (%2 秒)</source>
        <translation>%1 (%2 s)</translation>
    </message>
    <message>
        <source>按键音</source>
        <translation>Tones</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>--for %1 秒已到</source>
        <translation>after --for %1 s</translation>
    </message>
    <message>
        <source>早于 --for 的 %1 秒</source>
        <translation>before --for %1 s ran out</translation>
    </message>
    <message>
        <source>结束</source>
        <translation>Ended</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>注意</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>模块拒绝了 %1; 相应的上报不会出现</source>
        <translation>The module refused %1; its reports will not come</translation>
    </message>
</context>
<context>
    <name>ReplyExplainer</name>
    <message>
        <source>模块故障</source>
        <translation>module failure</translation>
    </message>
    <message>
        <source>与模块没有连接</source>
        <translation>no connection to the module</translation>
    </message>
    <message>
        <source>模块与适配器的链路被占用</source>
        <translation>the module-adaptor link is reserved</translation>
    </message>
    <message>
        <source>不允许此操作 (当前状态下不能执行该命令)</source>
        <translation>operation not allowed (the command cannot run in this state)</translation>
    </message>
    <message>
        <source>不支持此操作 (命令或参数不被支持)</source>
        <translation>operation not supported (command or parameter not supported)</translation>
    </message>
    <message>
        <source>需要手机-SIM 卡锁密码 (PH-SIM PIN)</source>
        <translation>phone-to-SIM lock password required (PH-SIM PIN)</translation>
    </message>
    <message>
        <source>需要手机-首张 SIM 卡锁密码 (PH-FSIM PIN)</source>
        <translation>phone-to-first-SIM lock password required (PH-FSIM PIN)</translation>
    </message>
    <message>
        <source>需要手机-首张 SIM 卡锁解锁码 (PH-FSIM PUK)</source>
        <translation>phone-to-first-SIM unlock code required (PH-FSIM PUK)</translation>
    </message>
    <message>
        <source>未插入 SIM 卡</source>
        <translation>SIM card not inserted</translation>
    </message>
    <message>
        <source>需要 SIM 卡 PIN 码: 用 AT+CPIN=&quot;&lt;PIN&gt;&quot; 解锁</source>
        <translation>SIM PIN required: unlock with AT+CPIN=&quot;&lt;PIN&gt;&quot;</translation>
    </message>
    <message>
        <source>需要 SIM 卡 PUK 码 (PIN 已锁定)</source>
        <translation>SIM PUK required (the PIN is blocked)</translation>
    </message>
    <message>
        <source>SIM 卡故障</source>
        <translation>SIM failure</translation>
    </message>
    <message>
        <source>SIM 卡忙, 请稍后再试</source>
        <translation>SIM busy, try again shortly</translation>
    </message>
    <message>
        <source>SIM 卡不被接受</source>
        <translation>wrong SIM (not accepted)</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>incorrect password</translation>
    </message>
    <message>
        <source>需要 SIM 卡 PIN2 码</source>
        <translation>SIM PIN2 required</translation>
    </message>
    <message>
        <source>需要 SIM 卡 PUK2 码</source>
        <translation>SIM PUK2 required</translation>
    </message>
    <message>
        <source>存储器已满</source>
        <translation>memory full</translation>
    </message>
    <message>
        <source>存储位置编号无效</source>
        <translation>invalid index</translation>
    </message>
    <message>
        <source>未找到</source>
        <translation>not found</translation>
    </message>
    <message>
        <source>存储器故障</source>
        <translation>memory failure</translation>
    </message>
    <message>
        <source>文本太长</source>
        <translation>text too long</translation>
    </message>
    <message>
        <source>文本中有无效字符</source>
        <translation>invalid characters in the text</translation>
    </message>
    <message>
        <source>号码太长</source>
        <translation>number too long</translation>
    </message>
    <message>
        <source>号码中有无效字符</source>
        <translation>invalid characters in the number</translation>
    </message>
    <message>
        <source>没有网络服务</source>
        <translation>no network service</translation>
    </message>
    <message>
        <source>网络超时</source>
        <translation>network timeout</translation>
    </message>
    <message>
        <source>网络不允许, 只能拨打紧急电话</source>
        <translation>network not allowed, emergency calls only</translation>
    </message>
    <message>
        <source>需要网络锁密码</source>
        <translation>network lock password required</translation>
    </message>
    <message>
        <source>需要网络锁解锁码</source>
        <translation>network lock unlock code required</translation>
    </message>
    <message>
        <source>需要网络子集锁密码</source>
        <translation>network subset lock password required</translation>
    </message>
    <message>
        <source>需要网络子集锁解锁码</source>
        <translation>network subset lock unlock code required</translation>
    </message>
    <message>
        <source>需要服务商锁密码</source>
        <translation>service provider lock password required</translation>
    </message>
    <message>
        <source>需要服务商锁解锁码</source>
        <translation>service provider lock unlock code required</translation>
    </message>
    <message>
        <source>需要企业锁密码</source>
        <translation>corporate lock password required</translation>
    </message>
    <message>
        <source>需要企业锁解锁码</source>
        <translation>corporate lock unlock code required</translation>
    </message>
    <message>
        <source>资源不足</source>
        <translation>resource limitation</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>非法移动台 (网络拒绝此 SIM 卡)</source>
        <translation>illegal MS (the network refuses this SIM)</translation>
    </message>
    <message>
        <source>非法设备 (网络拒绝此模块)</source>
        <translation>illegal ME (the network refuses this module)</translation>
    </message>
    <message>
        <source>不允许使用 GPRS 业务</source>
        <translation>GPRS services not allowed</translation>
    </message>
    <message>
        <source>不允许使用此运营商网络</source>
        <translation>this operator network (PLMN) not allowed</translation>
    </message>
    <message>
        <source>不允许在此位置区使用</source>
        <translation>location area not allowed</translation>
    </message>
    <message>
        <source>此位置区不允许漫游</source>
        <translation>roaming not allowed in this location area</translation>
    </message>
    <message>
        <source>不支持此业务选项</source>
        <translation>service option not supported</translation>
    </message>
    <message>
        <source>未开通所请求的业务 (请检查 APN 和套餐)</source>
        <translation>requested service option not subscribed (check the APN and the plan)</translation>
    </message>
    <message>
        <source>业务选项暂时不可用</source>
        <translation>service option temporarily out of order</translation>
    </message>
    <message>
        <source>未指明的 GPRS 错误</source>
        <translation>unspecified GPRS error</translation>
    </message>
    <message>
        <source>PDP 认证失败 (请检查 APN 用户名和密码)</source>
        <translation>PDP authentication failure (check the APN user name and password)</translation>
    </message>
    <message>
        <source>移动台类别无效</source>
        <translation>invalid mobile class</translation>
    </message>
    <message>
        <source>暂时不允许此操作</source>
        <translation>operation temporarily not allowed</translation>
    </message>
    <message>
        <source>呼叫被限制</source>
        <translation>call barred</translation>
    </message>
    <message>
        <source>模块忙</source>
        <translation>the module is busy</translation>
    </message>
    <message>
        <source>用户中止</source>
        <translation>aborted by the user</translation>
    </message>
    <message>
        <source>拨号字符串无效</source>
        <translation>invalid dial string</translation>
    </message>
    <message>
        <source>补充业务未执行</source>
        <translation>supplementary service not executed</translation>
    </message>
    <message>
        <source>SIM 卡已锁死</source>
        <translation>SIM blocked</translation>
    </message>
    <message>
        <source>数据块无效</source>
        <translation>invalid block</translation>
    </message>
    <message>
        <source>SIM 卡命令无效</source>
        <translation>invalid SIM command</translation>
    </message>
    <message>
        <source>SIM 卡文件编号无效</source>
        <translation>invalid SIM file id</translation>
    </message>
    <message>
        <source>缺少必需的 P1/P2/P3 参数</source>
        <translation>missing required P1/P2/P3 parameter</translation>
    </message>
    <message>
        <source>P1/P2/P3 参数无效</source>
        <translation>invalid P1/P2/P3 parameter</translation>
    </message>
    <message>
        <source>缺少必需的命令数据</source>
        <translation>missing required command data</translation>
    </message>
    <message>
        <source>命令数据中有无效字符</source>
        <translation>invalid characters in the command data</translation>
    </message>
    <message>
        <source>输入值无效</source>
        <translation>invalid input value</translation>
    </message>
    <message>
        <source>不支持的模式</source>
        <translation>unsupported mode</translation>
    </message>
    <message>
        <source>操作失败</source>
        <translation>operation failed</translation>
    </message>
    <message>
        <source>多路复用已在运行</source>
        <translation>multiplexer already running</translation>
    </message>
    <message>
        <source>无法取得控制权</source>
        <translation>unable to get control</translation>
    </message>
    <message>
        <source>网络拒绝此 SIM 卡</source>
        <translation>the network rejects this SIM</translation>
    </message>
    <message>
        <source>正在建立呼叫</source>
        <translation>call setup in progress</translation>
    </message>
    <message>
        <source>SIM 卡已断电</source>
        <translation>SIM powered down</translation>
    </message>
    <message>
        <source>SIM 卡上没有此文件</source>
        <translation>SIM file not present</translation>
    </message>
    <message>
        <source>号码不存在 (空号)</source>
        <translation>unassigned (unallocated) number</translation>
    </message>
    <message>
        <source>运营商禁止发送</source>
        <translation>operator determined barring</translation>
    </message>
    <message>
        <source>网络故障</source>
        <translation>network failure</translation>
    </message>
    <message>
        <source>短信被拒收</source>
        <translation>short message transfer rejected</translation>
    </message>
    <message>
        <source>存储容量已满</source>
        <translation>memory capacity exceeded</translation>
    </message>
    <message>
        <source>目标号码不在服务区</source>
        <translation>destination out of service</translation>
    </message>
    <message>
        <source>无法识别的用户</source>
        <translation>unidentified subscriber</translation>
    </message>
    <message>
        <source>业务被拒绝</source>
        <translation>facility rejected</translation>
    </message>
    <message>
        <source>未知用户</source>
        <translation>unknown subscriber</translation>
    </message>
    <message>
        <source>网络故障 (无法服务)</source>
        <translation>network out of order</translation>
    </message>
    <message>
        <source>暂时故障</source>
        <translation>temporary failure</translation>
    </message>
    <message>
        <source>网络拥塞</source>
        <translation>congestion</translation>
    </message>
    <message>
        <source>资源不可用</source>
        <translation>resources unavailable</translation>
    </message>
    <message>
        <source>未开通所请求的业务</source>
        <translation>requested facility not subscribed</translation>
    </message>
    <message>
        <source>所请求的业务未实现</source>
        <translation>requested facility not implemented</translation>
    </message>
    <message>
        <source>短信传送参考号无效</source>
        <translation>invalid short message transfer reference value</translation>
    </message>
    <message>
        <source>短信无效</source>
        <translation>invalid message</translation>
    </message>
    <message>
        <source>必需的信息无效</source>
        <translation>invalid mandatory information</translation>
    </message>
    <message>
        <source>消息类型不存在或未实现</source>
        <translation>message type non-existent or not implemented</translation>
    </message>
    <message>
        <source>消息与短信协议状态不符</source>
        <translation>message not compatible with the short message protocol state</translation>
    </message>
    <message>
        <source>信息单元不存在或未实现</source>
        <translation>information element non-existent or not implemented</translation>
    </message>
    <message>
        <source>协议错误</source>
        <translation>protocol error</translation>
    </message>
    <message>
        <source>网间互通错误</source>
        <translation>interworking error</translation>
    </message>
    <message>
        <source>不支持远程信息互通</source>
        <translation>telematic interworking not supported</translation>
    </message>
    <message>
        <source>不支持 0 类短信</source>
        <translation>short message type 0 not supported</translation>
    </message>
    <message>
        <source>无法替换短信</source>
        <translation>cannot replace the short message</translation>
    </message>
    <message>
        <source>协议标识 (TP-PID) 错误</source>
        <translation>protocol identifier (TP-PID) error</translation>
    </message>
    <message>
        <source>不支持此编码方式 (字符集)</source>
        <translation>data coding scheme (alphabet) not supported</translation>
    </message>
    <message>
        <source>不支持此短信类别</source>
        <translation>message class not supported</translation>
    </message>
    <message>
        <source>编码方式 (TP-DCS) 错误</source>
        <translation>data coding scheme (TP-DCS) error</translation>
    </message>
    <message>
        <source>命令无法执行</source>
        <translation>command cannot be actioned</translation>
    </message>
    <message>
        <source>不支持此命令</source>
        <translation>command unsupported</translation>
    </message>
    <message>
        <source>TP 命令错误</source>
        <translation>TP command error</translation>
    </message>
    <message>
        <source>不支持此 TPDU</source>
        <translation>TPDU not supported</translation>
    </message>
    <message>
        <source>短信中心忙</source>
        <translation>SMS centre busy</translation>
    </message>
    <message>
        <source>未在短信中心开户</source>
        <translation>no SMS centre subscription</translation>
    </message>
    <message>
        <source>短信中心系统故障</source>
        <translation>SMS centre system failure</translation>
    </message>
    <message>
        <source>短信实体地址无效</source>
        <translation>invalid SME address</translation>
    </message>
    <message>
        <source>目标号码被禁止</source>
        <translation>destination barred</translation>
    </message>
    <message>
        <source>重复短信被拒收</source>
        <translation>rejected as a duplicate message</translation>
    </message>
    <message>
        <source>不支持此有效期格式 (TP-VPF)</source>
        <translation>validity period format (TP-VPF) not supported</translation>
    </message>
    <message>
        <source>不支持此有效期 (TP-VP)</source>
        <translation>validity period (TP-VP) not supported</translation>
    </message>
    <message>
        <source>SIM 卡短信存储已满</source>
        <translation>SIM message store full</translation>
    </message>
    <message>
        <source>SIM 卡不能存储短信</source>
        <translation>no message storage on the SIM</translation>
    </message>
    <message>
        <source>移动台内部错误</source>
        <translation>error in the mobile station</translation>
    </message>
    <message>
        <source>SIM 卡应用工具箱忙</source>
        <translation>SIM Application Toolkit busy</translation>
    </message>
    <message>
        <source>SIM 卡数据下载错误</source>
        <translation>SIM data download error</translation>
    </message>
    <message>
        <source>未指明的错误原因</source>
        <translation>unspecified error cause</translation>
    </message>
    <message>
        <source>模块的短信业务被占用</source>
        <translation>the module&apos;s SMS service is reserved</translation>
    </message>
    <message>
        <source>不支持此操作</source>
        <translation>operation not supported</translation>
    </message>
    <message>
        <source>PDU 模式参数无效 (PDU 内容或长度有误)</source>
        <translation>invalid PDU mode parameter (PDU content or length wrong)</translation>
    </message>
    <message>
        <source>文本模式参数无效</source>
        <translation>invalid text mode parameter</translation>
    </message>
    <message>
        <source>需要 SIM 卡 PIN 码</source>
        <translation>SIM PIN required</translation>
    </message>
    <message>
        <source>存储位置编号无效 (该位置没有短信)</source>
        <translation>invalid memory index (no message there)</translation>
    </message>
    <message>
        <source>短信中心号码未知: 请用 AT+CSCA 设置</source>
        <translation>SMS centre number unknown: set it with AT+CSCA</translation>
    </message>
    <message>
        <source>不需要 +CNMA 确认</source>
        <translation>no +CNMA acknowledgement expected</translation>
    </message>
    <message>
        <source>无法存储</source>
        <translation>unable to store</translation>
    </message>
    <message>
        <source>状态无效</source>
        <translation>invalid status</translation>
    </message>
    <message>
        <source>设备忙或字符串中有无效字符</source>
        <translation>device busy or invalid character in the string</translation>
    </message>
    <message>
        <source>长度无效</source>
        <translation>invalid length</translation>
    </message>
    <message>
        <source>PDU 中有无效字符</source>
        <translation>invalid character in the PDU</translation>
    </message>
    <message>
        <source>参数无效</source>
        <translation>invalid parameter</translation>
    </message>
    <message>
        <source>长度或字符无效</source>
        <translation>invalid length or character</translation>
    </message>
    <message>
        <source>定时器超时</source>
        <translation>timer expired</translation>
    </message>
    <message>
        <source>SIM 卡未就绪</source>
        <translation>SIM not ready</translation>
    </message>
    <message>
        <source>小区广播未知错误</source>
        <translation>unknown cell broadcast error</translation>
    </message>
    <message>
        <source>协议栈忙</source>
        <translation>protocol stack busy</translation>
    </message>
    <message>
        <source>未知错误 %1</source>
        <translation>unknown error %1</translation>
    </message>
    <message>
        <source>短信错误</source>
        <translation>SMS error</translation>
    </message>
    <message>
        <source>设备错误</source>
        <translation>Device error</translation>
    </message>
    <message>
        <source>%1: 模块没有给出错误原因</source>
        <translation>%1: the module gave no reason</translation>
    </message>
    <message>
        <source>%1 %2: %3</source>
        <translation>%1 %2: %3</translation>
    </message>
    <message>
        <source>%1: 未知错误 &quot;%2&quot;</source>
        <translation>%1: unknown error &quot;%2&quot;</translation>
    </message>
    <message>
        <source>注册状态未知</source>
        <translation>registration state unknown</translation>
    </message>
    <message>
        <source>GPRS 未注册, 也未在搜索</source>
        <translation>GPRS not registered and not searching</translation>
    </message>
    <message>
        <source>GPRS 已注册 (本地网)</source>
        <translation>GPRS registered (home network)</translation>
    </message>
    <message>
        <source>正在搜索 GPRS 网络, 请稍候</source>
        <translation>searching for a GPRS network, please wait</translation>
    </message>
    <message>
        <source>GPRS 注册被拒绝</source>
        <translation>GPRS registration denied</translation>
    </message>
    <message>
        <source>GPRS 已注册 (漫游)</source>
        <translation>GPRS registered (roaming)</translation>
    </message>
    <message>
        <source>GPRS 注册状态未知</source>
        <translation>GPRS registration state unknown</translation>
    </message>
    <message>
        <source>GPRS 注册: %1</source>
        <translation>GPRS registration: %1</translation>
    </message>
    <message>
        <source>网络注册: %1</source>
        <translation>Network registration: %1</translation>
    </message>
    <message>
        <source>; 位置区 LAC %1%2, 小区 ID %3%4</source>
        <translation>; location area LAC %1%2, cell id %3%4</translation>
    </message>
    <message>
        <source>信号: 无信号 (无法检测), 请检查天线</source>
        <translation>Signal: none (not detectable), check the antenna</translation>
    </message>
    <message>
        <source>-113 dBm 或更低</source>
        <translation>-113 dBm or less</translation>
    </message>
    <message>
        <source>-51 dBm 或更高</source>
        <translation>-51 dBm or more</translation>
    </message>
    <message>
        <source>%1 dBm</source>
        <translation>%1 dBm</translation>
    </message>
    <message numerus="yes">
        <source>信号: %1, %n 格 (共 5 格)</source>
        <translation>
            <numerusform>Signal: %1, %n bar of 5</numerusform>
            <numerusform>Signal: %1, %n bars of 5</numerusform>
        </translation>
    </message>
    <message>
        <source>; 误码率等级 %1 (0 最好, 7 最差)</source>
        <translation>; bit error rate class %1 (0 best, 7 worst)</translation>
    </message>
    <message>
        <source>SIM 卡就绪, 不需要密码</source>
        <translation>SIM ready, no password needed</translation>
    </message>
    <message>
        <source>SIM 卡可用; 个别功能需要 PIN2 码</source>
        <translation>SIM usable; a few functions need the PIN2</translation>
    </message>
    <message>
        <source>SIM 卡可用; PIN2 已锁定, 个别功能需要 PUK2 码</source>
        <translation>SIM usable; the PIN2 is blocked, a few functions need the PUK2</translation>
    </message>
    <message>
        <source>需要网络锁密码 (PH-NET PIN)</source>
        <translation>network lock password required (PH-NET PIN)</translation>
    </message>
    <message>
        <source>SIM 卡状态: %1</source>
        <translation>SIM state: %1</translation>
    </message>
    <message>
        <source>自动选网</source>
        <translation>automatic selection</translation>
    </message>
    <message>
        <source>手动选网</source>
        <translation>manual selection</translation>
    </message>
    <message>
        <source>已从网络注销</source>
        <translation>deregistered from the network</translation>
    </message>
    <message>
        <source>只设置了名称格式</source>
        <translation>name format set only</translation>
    </message>
    <message>
        <source>先手动, 失败后自动选网</source>
        <translation>manual, automatic if that fails</translation>
    </message>
    <message>
        <source>运营商: 尚未选定 (%1)</source>
        <translation>Operator: none selected yet (%1)</translation>
    </message>
    <message>
        <source>运营商代码 (MCC+MNC): %1 (%2)</source>
        <translation>Operator code (MCC+MNC): %1 (%2)</translation>
    </message>
    <message>
        <source>运营商: %1 (%2)</source>
        <translation>Operator: %1 (%2)</translation>
    </message>
    <message>
        <source>GPRS 已附着, 可以建立数据连接</source>
        <translation>GPRS attached: a data connection can be made</translation>
    </message>
    <message>
        <source>GPRS 未附着, 暂时不能上网</source>
        <translation>GPRS detached: no data connection for now</translation>
    </message>
    <message>
        <source>未在充电</source>
        <translation>not charging</translation>
    </message>
    <message>
        <source>正在充电</source>
        <translation>charging</translation>
    </message>
    <message>
        <source>充电已完成</source>
        <translation>charging finished</translation>
    </message>
    <message>
        <source>电源: 电压 %1 mV (%2 V), 电量 %3%, %4</source>
        <translation>Power: %1 mV (%2 V), charge %3%, %4</translation>
    </message>
    <message>
        <source>模块时钟: 20%1-%2-%3 %4:%5:%6 (%7)</source>
        <translation>Module clock: 20%1-%2-%3 %4:%5:%6 (%7)</translation>
    </message>
    <message>
        <source>初始状态: 可以用 AT+CSTT 设置 APN</source>
        <translation>initial state: set the APN with AT+CSTT</translation>
    </message>
    <message>
        <source>已设置 APN, 下一步 AT+CIICR 激活移动场景</source>
        <translation>APN set; next AT+CIICR brings up the wireless connection</translation>
    </message>
    <message>
        <source>正在激活移动场景</source>
        <translation>bringing up the wireless connection</translation>
    </message>
    <message>
        <source>移动场景已激活, 下一步 AT+CIFSR 取得本机 IP 地址</source>
        <translation>wireless connection up; next AT+CIFSR gets the local IP address</translation>
    </message>
    <message>
        <source>已取得 IP 地址, 可以用 AT+CIPSTART 建立连接</source>
        <translation>IP address obtained: open a connection with AT+CIPSTART</translation>
    </message>
    <message>
        <source>正在建立 TCP 连接</source>
        <translation>opening a TCP connection</translation>
    </message>
    <message>
        <source>正在建立 UDP 连接</source>
        <translation>opening a UDP connection</translation>
    </message>
    <message>
        <source>正在作为服务器监听</source>
        <translation>listening as a server</translation>
    </message>
    <message>
        <source>连接已建立, 可以发送数据</source>
        <translation>connected: data can be sent</translation>
    </message>
    <message>
        <source>正在关闭 TCP 连接</source>
        <translation>closing the TCP connection</translation>
    </message>
    <message>
        <source>正在关闭 UDP 连接</source>
        <translation>closing the UDP connection</translation>
    </message>
    <message>
        <source>TCP 连接已关闭</source>
        <translation>TCP connection closed</translation>
    </message>
    <message>
        <source>UDP 连接已关闭</source>
        <translation>UDP connection closed</translation>
    </message>
    <message>
        <source>移动场景已被网络释放: 请用 AT+CIPSHUT 后重新开始</source>
        <translation>the network released the wireless connection: AT+CIPSHUT, then start again</translation>
    </message>
    <message>
        <source>连接状态: %1</source>
        <translation>Connection state: %1</translation>
    </message>
    <message>
        <source>短信已发出, 参考号 %1</source>
        <translation>Message sent, reference %1</translation>
    </message>
    <message>
        <source>SIM 卡</source>
        <translation>the SIM card</translation>
    </message>
    <message>
        <source>模块存储器</source>
        <translation>the module&apos;s memory</translation>
    </message>
    <message>
        <source>收到新短信, 存在%1第 %2 条; 用 AT+CMGR=%2 读取</source>
        <translation>New message, stored in %1 at index %2; read it with AT+CMGR=%2</translation>
    </message>
    <message>
        <source>来电: 对方号码未显示</source>
        <translation>Incoming call: the caller&apos;s number is withheld</translation>
    </message>
    <message>
        <source>来电: %1 (国际格式)</source>
        <translation>Incoming call: %1 (international format)</translation>
    </message>
    <message>
        <source>来电: %1</source>
        <translation>Incoming call: %1</translation>
    </message>
    <message>
        <source>无需进一步操作</source>
        <translation>no further action required</translation>
    </message>
    <message>
        <source>网络等待回复: 用 AT+CUSD=1,&quot;&lt;回复&gt;&quot; 应答</source>
        <translation>the network waits for an answer: reply with AT+CUSD=1,&quot;&lt;answer&gt;&quot;</translation>
    </message>
    <message>
        <source>会话已被网络结束</source>
        <translation>session ended by the network</translation>
    </message>
    <message>
        <source>其他终端已应答</source>
        <translation>another client answered</translation>
    </message>
    <message>
        <source>网络不支持此操作</source>
        <translation>operation not supported by the network</translation>
    </message>
    <message>
        <source>USSD: %1</source>
        <translation>USSD: %1</translation>
    </message>
    <message>
        <source>USSD 回复: &quot;%1&quot; (%2)</source>
        <translation>USSD reply: &quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>成功: 命令已执行</source>
        <translation>Success: the command was carried out</translation>
    </message>
    <message>
        <source>失败: 命令有误或当前不能执行; 用 AT+CMEE=2 可让模块说明原因</source>
        <translation>Failed: the command is wrong or cannot run now; AT+CMEE=2 makes the module give reasons</translation>
    </message>
    <message>
        <source>连接或通话已结束 (或未能接通)</source>
        <translation>The connection or call ended (or could not be made)</translation>
    </message>
    <message>
        <source>对方忙</source>
        <translation>The other party is busy</translation>
    </message>
    <message>
        <source>对方无人接听</source>
        <translation>No answer</translation>
    </message>
    <message>
        <source>没有拨号音 (没有网络)</source>
        <translation>No dial tone (no network)</translation>
    </message>
    <message>
        <source>来电振铃</source>
        <translation>Incoming call ringing</translation>
    </message>
    <message>
        <source>已进入数据模式: 模块接收随后的数据</source>
        <translation>Data mode: the module takes the data that follows</translation>
    </message>
    <message>
        <source>TCP/UDP 连接已建立</source>
        <translation>TCP/UDP connection established</translation>
    </message>
    <message>
        <source>TCP/UDP 连接失败: 请检查地址、端口和 GPRS 状态</source>
        <translation>TCP/UDP connection failed: check the address, the port and GPRS</translation>
    </message>
    <message>
        <source>连接已经建立</source>
        <translation>Already connected</translation>
    </message>
    <message>
        <source>数据已发出并被对方确认</source>
        <translation>Data sent and acknowledged by the peer</translation>
    </message>
    <message>
        <source>数据发送失败</source>
        <translation>Sending the data failed</translation>
    </message>
    <message>
        <source>连接已关闭</source>
        <translation>Connection closed</translation>
    </message>
    <message>
        <source>对方已关闭连接</source>
        <translation>The peer closed the connection</translation>
    </message>
    <message>
        <source>移动场景已关闭 (IP 协议栈已复位)</source>
        <translation>Wireless connection shut (IP stack reset)</translation>
    </message>
    <message>
        <source>网络释放了移动场景: 请用 AT+CIPSHUT 后重新开始</source>
        <translation>The network released the wireless connection: AT+CIPSHUT, then start again</translation>
    </message>
    <message>
        <source>模块等待输入数据, 以 Ctrl-Z (0x1A) 结束, ESC 取消</source>
        <translation>The module waits for the data: end it with Ctrl-Z (0x1A), cancel with ESC</translation>
    </message>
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
        <source>%1 可设置的取值范围</source>
        <translation>%1: the values it accepts</translation>
    </message>
    <message>
        <source>%1 回复, 但内容无法解读: %2</source>
        <translation>%1 reply, but its values cannot be read: %2</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>success</translation>
    </message>
    <message>
        <source>数据服务未开启</source>
        <translation>the data service is not open</translation>
    </message>
    <message>
        <source>参数错误</source>
        <translation>wrong parameter</translation>
    </message>
    <message>
        <source>创建套接字失败</source>
        <translation>could not create the socket</translation>
    </message>
    <message>
        <source>绑定套接字失败</source>
        <translation>could not bind the socket</translation>
    </message>
    <message>
        <source>TCP 服务器已在监听</source>
        <translation>the TCP server is already listening</translation>
    </message>
    <message>
        <source>忙</source>
        <translation>busy</translation>
    </message>
    <message>
        <source>仍有套接字打开</source>
        <translation>sockets are still open</translation>
    </message>
    <message>
        <source>超时</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>域名解析失败</source>
        <translation>DNS lookup failed</translation>
    </message>
    <message>
        <source>数据服务已开启 (作为 AT+NETOPEN? 的回复: 数据服务未开启)</source>
        <translation>The data service is open (as the reply to AT+NETOPEN?: the data service is not open)</translation>
    </message>
    <message>
        <source>数据服务开启失败: 网络故障 (作为 AT+NETOPEN? 的回复: 数据服务已开启)</source>
        <translation>The data service did not open: network failure (as the reply to AT+NETOPEN?: the data service is open)</translation>
    </message>
    <message>
        <source>数据服务开启失败: %1</source>
        <translation>The data service did not open: %1</translation>
    </message>
    <message>
        <source>链路 %1 %2: %3</source>
        <translation>Link %1 %2: %3</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>open</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>close</translation>
    </message>
    <message>
        <source>一次最多可发送 %1 字节</source>
        <translation>At most %1 bytes per send</translation>
    </message>
    <message>
        <source>链路 %1: 连接已断开, %2 字节未发出</source>
        <translation>Link %1: the connection is gone, %2 bytes not sent</translation>
    </message>
    <message>
        <source>链路 %1: 请求发送 %2 字节, 只发出 %3 字节; 此连接不能再用, 请关闭后重建</source>
        <translation>Link %1: %2 bytes asked, only %3 sent; the connection cannot be used any more, close it and open it again</translation>
    </message>
    <message>
        <source>链路 %1: %2 字节已发出</source>
        <translation>Link %1: %2 bytes sent</translation>
    </message>
    <message>
        <source>链路 %1 已关闭: 本端关闭</source>
        <translation>Link %1 closed: closed here</translation>
    </message>
    <message>
        <source>链路 %1 已关闭: 对方关闭了连接</source>
        <translation>Link %1 closed: the peer closed the connection</translation>
    </message>
    <message>
        <source>链路 %1 已关闭: 发送超时</source>
        <translation>Link %1 closed: a send timed out</translation>
    </message>
    <message>
        <source>链路 %1 已关闭 (原因 %2)</source>
        <translation>Link %1 closed (reason %2)</translation>
    </message>
    <message>
        <source>网络意外断开: 请关闭各连接, 用 AT+NETCLOSE 后重新 AT+NETOPEN</source>
        <translation>The network closed unexpectedly: close the links, then AT+NETCLOSE and AT+NETOPEN again</translation>
    </message>
    <message>
        <source>TCP/IP 事件: %1</source>
        <translation>TCP/IP event: %1</translation>
    </message>
    <message>
        <source>数据服务已经开启</source>
        <translation>the data service is already open</translation>
    </message>
    <message>
        <source>数据服务已经关闭</source>
        <translation>the data service is already closed</translation>
    </message>
    <message>
        <source>数据服务未开启: 先用 AT+NETOPEN</source>
        <translation>the data service is not open: use AT+NETOPEN first</translation>
    </message>
    <message>
        <source>没有待读取的数据</source>
        <translation>no data waiting</translation>
    </message>
    <message>
        <source>该链路的连接已经建立</source>
        <translation>the link is already connected</translation>
    </message>
    <message>
        <source>该链路没有连接</source>
        <translation>the link has no connection</translation>
    </message>
    <message>
        <source>TCP 忙</source>
        <translation>TCP busy</translation>
    </message>
    <message>
        <source>发送超时</source>
        <translation>sending timed out</translation>
    </message>
    <message>
        <source>连接超时</source>
        <translation>the connection timed out</translation>
    </message>
    <message>
        <source>网络错误, 打开失败</source>
        <translation>network error, could not open</translation>
    </message>
    <message>
        <source>网络错误, 发送失败</source>
        <translation>network error, could not send</translation>
    </message>
    <message>
        <source>IP 错误: %1</source>
        <translation>IP error: %1</translation>
    </message>
    <message>
        <source>无服务: 模块没有找到可用的网络</source>
        <translation>No service: the module found no network to use</translation>
    </message>
    <message>
        <source>网络: %1, %2</source>
        <translation>Network: %1, %2</translation>
    </message>
    <message>
        <source>接入技术: 代码 %1</source>
        <translation>Access technology: code %1</translation>
    </message>
    <message>
        <source>接入技术: %1</source>
        <translation>Access technology: %1</translation>
    </message>
    <message>
        <source>无服务</source>
        <translation>no service</translation>
    </message>
    <message>
        <source>电话簿就绪</source>
        <translation>Phone book ready</translation>
    </message>
    <message>
        <source>数据服务关闭: %1</source>
        <translation>Data service closed: %1</translation>
    </message>
    <message numerus="yes">
        <source>网络: LTE, %1, 运营商代码 %2, %3; RSRP %4 dBm, RSRQ %5 dB, %n 格 (共 5 格)</source>
        <translation>
            <numerusform>Network: LTE, %1, operator code %2, %3; RSRP %4 dBm, RSRQ %5 dB, %n bar of 5</numerusform>
            <numerusform>Network: LTE, %1, operator code %2, %3; RSRP %4 dBm, RSRQ %5 dB, %n bars of 5</numerusform>
        </translation>
    </message>
    <message>
        <source>通话状态上报: 已打开 (每次变化都上报 +CLCC)</source>
        <translation>Call reports: on (+CLCC at each change)</translation>
    </message>
    <message>
        <source>通话状态上报: 已关闭</source>
        <translation>Call reports: off</translation>
    </message>
    <message>
        <source>通话中</source>
        <translation>active</translation>
    </message>
    <message>
        <source>保持</source>
        <translation>held</translation>
    </message>
    <message>
        <source>正在拨号</source>
        <translation>dialling</translation>
    </message>
    <message>
        <source>对方振铃</source>
        <translation>ringing at the far end</translation>
    </message>
    <message>
        <source>等待中的来电</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>已挂断</source>
        <translation>disconnected</translation>
    </message>
    <message>
        <source>语音</source>
        <translation>voice</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>data</translation>
    </message>
    <message>
        <source>传真</source>
        <translation>fax</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>other</translation>
    </message>
    <message>
        <source>拨出</source>
        <translation>outgoing</translation>
    </message>
    <message>
        <source>来电</source>
        <translation>incoming</translation>
    </message>
    <message>
        <source>通话 %1 (%2, %3): %4</source>
        <translation>Call %1 (%2, %3): %4</translation>
    </message>
    <message>
        <source>, 号码 %1</source>
        <translation>, number %1</translation>
    </message>
    <message>
        <source>接通号码上报: 已打开 (对方接听时上报 +COLP)</source>
        <translation>Connected line reports: on (+COLP when the far end answers)</translation>
    </message>
    <message>
        <source>接通号码上报: 已关闭</source>
        <translation>Connected line reports: off</translation>
    </message>
    <message>
        <source>对方已接听</source>
        <translation>The far end answered</translation>
    </message>
    <message>
        <source>对方已接听: %1</source>
        <translation>The far end answered: %1</translation>
    </message>
    <message>
        <source>语音通话已接通</source>
        <translation>Voice call connected</translation>
    </message>
    <message>
        <source>语音通话已结束, 时长 %1:%2:%3</source>
        <translation>Voice call ended after %1:%2:%3</translation>
    </message>
    <message>
        <source>语音通话已结束</source>
        <translation>Voice call ended</translation>
    </message>
</context>
<context>
    <name>ReplyRouter</name>
    <message>
        <source>模块没有在规定时间内回复</source>
        <translation>the module did not answer in time</translation>
    </message>
    <message>
        <source>串口已关闭</source>
        <translation>the serial port was closed</translation>
    </message>
    <message>
        <source>模块已重启或关机</source>
        <translation>the module restarted or switched off</translation>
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
  sms [--store SM|ME] &lt;from&gt; &lt;text&gt;   送来一条短信 (+CMTI); 长文本分几部分到达,
                         每部分各自保存并通知; &lt;from&gt; 可以是名称;
                         --store: 存入 SIM 卡 (SM) 或模块 (ME) 的存储,
                         默认为 AT+CPMS 选定的接收存储
  error &lt;command&gt;        对该命令回复 ERROR
  silent &lt;command&gt;       对该命令不回复
  split &lt;command&gt; &lt;at&gt; &lt;gap-ms&gt;   把它的回复分成两段
  refuse-part &lt;n&gt; [code] [times]  网络拒绝发出的第 n 部分 (单条短信算第 1 部分):
                         收下 PDU 后回复 +CMS ERROR: code (默认 500), 共 times 次 (默认 1)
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
  sms [--store SM|ME] &lt;from&gt; &lt;text&gt;   deliver an incoming SMS (+CMTI); a long text comes
                         in parts, each stored and announced; &lt;from&gt; may be a name;
                         --store: into the SIM&apos;s store (SM) or the module&apos;s (ME),
                         by default the receiving store AT+CPMS chose
  error &lt;command&gt;        answer ERROR to that command
  silent &lt;command&gt;       never answer that command
  split &lt;command&gt; &lt;at&gt; &lt;gap-ms&gt;   split its reply in two
  refuse-part &lt;n&gt; [code] [times]  the network refuses part n of what is sent (a one-part message is part 1):
                         +CMS ERROR: code (default 500) once the PDU is in, times times (default 1)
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
    <message>
        <source>其他选项:
  --reply-delay MS  每个回复前等待的毫秒数
  --sms-delay MS    发出短信后多久回复 +CMGS (默认 2000)
  --esc-silent      在 &gt; 提示符处收到 ESC 时不回复 OK
  --quiet           启动时不打印本帮助
  --bearer-delay MS AT+SAPBR=1,1 的 OK 之前的毫秒数
  --mms-send-delay MS  AT+CMMSSEND 的 OK 之前的毫秒数
  --garbled         线路如同波特率不对: 双向的每个字节都变成乱码
其他命令:
  garble on|off          线路如同波特率不对 (on) 或恢复正常 (off)
</source>
        <translation>more options:
  --reply-delay MS  milliseconds before each reply
  --sms-delay MS    how long after a message is sent +CMGS comes (default 2000)
  --esc-silent      ESC at the &gt; prompt gets no OK
  --quiet           do not print this help at start
  --bearer-delay MS milliseconds before the OK to AT+SAPBR=1,1
  --mms-send-delay MS  milliseconds before the OK to AT+CMMSSEND
  --garbled         the line as at a wrong baud rate: every byte either way turns to junk
more commands:
  garble on|off          the line as at a wrong baud rate (on), or right again (off)
</translation>
    </message>
    <message>
        <source>模块型号:
  --model sim900|sim800l|a7670|sim7600   扮演的模块 (默认 sim900): 标识, 开机代码, 命令集
  model &lt;name&gt;           (标准输入) 换成另一型号并重启, 如同换了一块模块
</source>
        <translation>Models:
  --model sim900|sim800l|a7670|sim7600   the module played (default sim900): identification, power-on codes, command set
  model &lt;name&gt;           (standard input) change to another model and restart, as if the module were swapped
</translation>
    </message>
    <message>
        <source>对方 (拨出的电话):
  far-end ring           之后的电话只振铃, 由 answer 或 hangup 决定
  far-end answer|busy|no-answer [时间] [接通后挂断的时间]   时间为毫秒, 或加 s 表示秒 (2s)
  far-end hangup         对方立即挂断 (同 hangup)
  tones                  打印通话中收到的按键音 (AT+VTS)
  AT+CLCC=1 之后每次变化都有 +CLCC; LTE 型号另有 VOICE CALL: BEGIN / END
</source>
        <translation>The far end (calls dialled):
  far-end ring           calls from now on only ring; answer or hangup decides
  far-end answer|busy|no-answer [time] [hang-up-after]   times in ms, or in seconds with an s (2s)
  far-end hangup         the far end hangs up now (as hangup)
  tones                  prints the keypad tones received in calls (AT+VTS)
  after AT+CLCC=1 each change brings +CLCC; the LTE models also VOICE CALL: BEGIN / END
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
    <name>SmsSendSequence</name>
    <message>
        <source>短信太长, 无法分段发送</source>
        <translation>The message is too long to be sent in parts; nothing was sent</translation>
    </message>
    <message>
        <source>模块没有给出输入提示符 &quot;&gt;&quot;</source>
        <translation>The module gave no &quot;&gt;&quot; prompt</translation>
    </message>
    <message numerus="yes">
        <source>短信发送中断: %1, 第 %2/%3 部分可能未发出; 已发出 %n 部分</source>
        <translation>
            <numerusform>SMS sending interrupted: %1; part %2/%3 may not have been sent; %n part sent</numerusform>
            <numerusform>SMS sending interrupted: %1; part %2/%3 may not have been sent; %n parts sent</numerusform>
        </translation>
    </message>
    <message>
        <source>短信发送中断: %1, 短信可能未发出</source>
        <translation>SMS sending interrupted: %1; the message may not have been sent</translation>
    </message>
    <message numerus="yes">
        <source>第 %1/%2 部分发送失败: %3; 已发出 %n 部分</source>
        <translation>
            <numerusform>Part %1/%2 not sent: %3; %n part sent</numerusform>
            <numerusform>Part %1/%2 not sent: %3; %n parts sent</numerusform>
        </translation>
    </message>
    <message>
        <source>短信发送失败: %1</source>
        <translation>SMS not sent: %1</translation>
    </message>
    <message>
        <source>已发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>已发送, 参考号 %1</source>
        <translation>Sent, reference %1</translation>
    </message>
    <message numerus="yes">
        <source>已发送 %n 部分, 参考号 %1</source>
        <translation>
            <numerusform>Sent in %n part, reference %1</numerusform>
            <numerusform>Sent in %n parts, references %1</numerusform>
        </translation>
    </message>
    <message>
        <source>正在发送短信</source>
        <translation>Sending the message</translation>
    </message>
    <message>
        <source>正在发送第 %1/%2 部分</source>
        <translation>Sending part %1/%2</translation>
    </message>
    <message>
        <source>第 %1/%2 部分已发出</source>
        <translation>Part %1/%2 sent</translation>
    </message>
    <message>
        <source>第 %1/%2 部分已发出, 参考号 %3</source>
        <translation>Part %1/%2 sent, reference %3</translation>
    </message>
    <message>
        <source>模块返回错误</source>
        <translation>The module answered ERROR</translation>
    </message>
</context>
<context>
    <name>SmsStoreSequence</name>
    <message>
        <source>短信存储名称无效: %1</source>
        <translation>Invalid message store name: %1</translation>
    </message>
    <message>
        <source>模块返回错误</source>
        <translation>The module answered ERROR</translation>
    </message>
    <message>
        <source>无法查询短信存储 (AT+CPMS?)</source>
        <translation>Could not ask for the message store (AT+CPMS?)</translation>
    </message>
    <message>
        <source>模块无法选择短信存储 %1</source>
        <translation>The module cannot select the message store %1</translation>
    </message>
    <message>
        <source>未能切换回短信存储 %1</source>
        <translation>could not select the message store %1 again</translation>
    </message>
    <message>
        <source>短信存储仍为 %1 (未切换回 %2)</source>
        <translation>the message store is still %1 (not back to %2)</translation>
    </message>
    <message>
        <source>读取失败</source>
        <translation>Read failed</translation>
    </message>
    <message>
        <source>短信位置无效: %1</source>
        <translation>Invalid message index: %1</translation>
    </message>
    <message>
        <source>删除第%1条短信失败</source>
        <translation>Deleting the SMS at %1 failed</translation>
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
    <message>
        <source>未发出: 串口没有接受这些字节</source>
        <translation>Not sent: the port did not take these bytes</translation>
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
<context>
    <name>TrafficPane</name>
    <message numerus="yes">
        <source>…(其余 %n 字节未显示, 全部字节见下方列表)</source>
        <translation>
            <numerusform>…(%n more byte not shown; the table below has every byte)</numerusform>
            <numerusform>…(%n more bytes not shown; the table below has every byte)</numerusform>
        </translation>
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
        <source>此后的时间为中国时间 (UTC+8)</source>
        <translation>Times from here on are China time (UTC+8)</translation>
    </message>
    <message>
        <source>此后的时间为本机时区的时间 (%1)</source>
        <translation>Times from here on are in this computer&apos;s zone (%1)</translation>
    </message>
</context>
<context>
    <name>CSignalChart</name>
    <message>
        <source>信号曲线</source>
        <translation>Signal chart</translation>
    </message>
    <message>
        <source>%1; 最近10分钟 %2</source>
        <translation>%1; last 10 minutes %2</translation>
    </message>
    <message>
        <source>%1格</source>
        <translation>%1 bars</translation>
    </message>
    <message>
        <source>-%1 分钟</source>
        <translation>-%1 min</translation>
    </message>
    <message>
        <source>最新</source>
        <translation>now</translation>
    </message>
</context>
<context>
    <name>CSignalView</name>
    <message>
        <source>天线模式</source>
        <translation>Antenna</translation>
    </message>
    <message>
        <source>每 2 秒读取一次信号强度 (AT+CSQ, LTE 模块为 AT+CPSI?) 并画出最近10分钟的曲线; 离开本页或关闭串口时停止</source>
        <translation>Reads the signal (AT+CSQ, AT+CPSI? on an LTE module) every 2 s and draws the last 10 minutes; stops when you leave this page or close the port</translation>
    </message>
    <message>
        <source>最新信号</source>
        <translation>Latest signal</translation>
    </message>
    <message>
        <source>最近10分钟</source>
        <translation>Last 10 minutes</translation>
    </message>
    <message>
        <source>信号曲线 (最近10分钟)</source>
        <translation>Signal chart (last 10 minutes)</translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>把最近10分钟的读数保存为 CSV 文件 (时间, dBm, 格数, rssi)</source>
        <translation>Saves the last 10 minutes of readings as a CSV file (time, dBm, bars, rssi)</translation>
    </message>
    <message>
        <source>导出信号读数</source>
        <translation>Export signal readings</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>无法保存 %1: %2</source>
        <translation>Cannot save %1: %2</translation>
    </message>
</context>
<context>
    <name>SignalText</name>
    <message>
        <source>模块没有回复信号强度</source>
        <translation>The module gave no signal reading</translation>
    </message>
    <message>
        <source>dBm (RSRP)</source>
        <translation>dBm (RSRP)</translation>
    </message>
    <message>
        <source>dBm</source>
        <translation>dBm</translation>
    </message>
    <message>
        <source>最近一分钟无变化数据</source>
        <translation>no change known for the last minute</translation>
    </message>
    <message>
        <source>最近一分钟上升 %1 dB</source>
        <translation>rising %1 dB in the last minute</translation>
    </message>
    <message>
        <source>最近一分钟下降 %1 dB</source>
        <translation>falling %1 dB in the last minute</translation>
    </message>
    <message>
        <source>最近一分钟持平</source>
        <translation>steady over the last minute</translation>
    </message>
    <message>
        <source>无读数</source>
        <translation>No readings</translation>
    </message>
    <message>
        <source>%1 %2, %3</source>
        <translation>%1 %2, %3</translation>
    </message>
    <message>
        <source>无信号 (上次 %1)</source>
        <translation>No signal (last %1)</translation>
    </message>
    <message>
        <source>最低 %1 / 平均 %2 / 最高 %3 %4</source>
        <translation>min %1 / mean %2 / max %3 %4</translation>
    </message>
    <message>
        <source>无信号</source>
        <translation>No signal</translation>
    </message>
</context>
<context>
    <name>PortName</name>
    <message>
        <source>网络串口名 %1 应写成 rfc2217://主机:端口 或 socket://主机:端口</source>
        <translation>Write the network port %1 as rfc2217://host:port or socket://host:port</translation>
    </message>
    <message>
        <source>网络串口名 %1 缺少主机名</source>
        <translation>The network port %1 names no host</translation>
    </message>
    <message>
        <source>网络串口名 %1 的主机名中有不允许的字符</source>
        <translation>The host of the network port %1 holds a character a host name cannot have</translation>
    </message>
    <message>
        <source>网络串口名 %1 的端口应是 1 到 65535 之间的数</source>
        <translation>The port of the network port %1 must be a number from 1 to 65535</translation>
    </message>
</context>
<context>
    <name>ComPortNegotiation</name>
    <message>
        <source>服务器不支持 RFC 2217 (COM-PORT-OPTION): 无法设置波特率。请在 ser2net 中使用 telnet(rfc2217), 或改用 socket:// 端口</source>
        <translation>The server does not offer RFC 2217 (COM-PORT-OPTION): the baud rate cannot be set. Use telnet(rfc2217) in ser2net, or a socket:// port</translation>
    </message>
    <message>
        <source>服务器对波特率的确认无法识别</source>
        <translation>The server&apos;s confirmation of the baud rate could not be read</translation>
    </message>
    <message>
        <source>服务器拒绝了波特率 %1 (它回复 %2)</source>
        <translation>The server refused the baud rate %1 (it answered %2)</translation>
    </message>
    <message>
        <source>数据位</source>
        <translation>data bits</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>stop bits</translation>
    </message>
    <message>
        <source>流控</source>
        <translation>flow control</translation>
    </message>
    <message>
        <source>服务器拒绝了串口设置 (%1: 8N1, 无流控)</source>
        <translation>The server refused the port settings (%1: 8N1, no flow control)</translation>
    </message>
</context>
<context>
    <name>PortTransport</name>
    <message>
        <source>%1 没有在 %2 秒内确认串口设置 (RFC 2217)</source>
        <translation>%1 did not confirm the port settings within %2 s (RFC 2217)</translation>
    </message>
    <message>
        <source>连接 %1 超时 (%2 秒)</source>
        <translation>Connecting to %1 timed out (%2 s)</translation>
    </message>
    <message>
        <source>%1 拒绝了连接 (那里没有程序在这个端口上提供串口)</source>
        <translation>%1 refused the connection (nothing serves a port on it there)</translation>
    </message>
    <message>
        <source>找不到主机 %1</source>
        <translation>Host %1 not found</translation>
    </message>
    <message>
        <source>%1 断开了连接</source>
        <translation>%1 closed the connection</translation>
    </message>
    <message>
        <source>与 %1 的连接出错: %2</source>
        <translation>The connection to %1 failed: %2</translation>
    </message>
</context>
<context>
    <name>ModuleFamily</name>
    <message>
        <source>未知型号 %1, 按 %2 驱动</source>
        <translation>Unknown model %1, driven as a %2</translation>
    </message>
</context>
<context>
    <name>CallProgress</name>
    <message>
        <source>本方挂断</source>
        <translation>hung up here</translation>
    </message>
    <message>
        <source>对方挂断</source>
        <translation>hung up by the far end</translation>
    </message>
    <message>
        <source>对方忙</source>
        <translation>busy</translation>
    </message>
    <message>
        <source>无人接听</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>无载波</source>
        <translation>no carrier</translation>
    </message>
    <message>
        <source>无拨号音</source>
        <translation>no dial tone</translation>
    </message>
</context>
</TS>
