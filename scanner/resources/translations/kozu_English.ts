<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>setting</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source> 参数设置</source>
        <translation> Parameter settings</translation>
    </message>
    <message>
        <source>扫描参数设置</source>
        <translation>Scan parameters</translation>
    </message>
    <message>
        <source>常用设置</source>
        <translation>Common settings</translation>
    </message>
    <message>
        <source>色彩模式</source>
        <translation>Color mode</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>auto</translation>
    </message>
    <message>
        <source>彩色</source>
        <translation>fullcolor</translation>
    </message>
    <message>
        <source>灰度</source>
        <translation>grayscale</translation>
    </message>
    <message>
        <source>黑白</source>
        <translation>monochrome</translation>
    </message>
    <message>
        <source>原稿来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>玻璃台</source>
        <translation>platen</translation>
    </message>
    <message>
        <source>送稿器</source>
        <translation>feeder</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>100</source>
        <translation>100</translation>
    </message>
    <message>
        <source>150</source>
        <translation>150</translation>
    </message>
    <message>
        <source>200</source>
        <translation>200</translation>
    </message>
    <message>
        <source>300</source>
        <translation>300</translation>
    </message>
    <message>
        <source>400</source>
        <translation>400</translation>
    </message>
    <message>
        <source>600</source>
        <translation>600</translation>
    </message>
    <message>
        <source>原稿尺寸</source>
        <translation>Paper size</translation>
    </message>
    <message>
        <source>文件格式</source>
        <translation>File format</translation>
    </message>
    <message>
        <source>pdf</source>
        <translation>pdf</translation>
    </message>
    <message>
        <source>jpeg</source>
        <translation>jpeg</translation>
    </message>
    <message>
        <source>tiff</source>
        <translation>tiff</translation>
    </message>
    <message>
        <source>pdfa</source>
        <translation>pdfa</translation>
    </message>
    <message>
        <source>加密pdf</source>
        <translation>encrypt Pdf</translation>
    </message>
    <message>
        <source>压缩pdf</source>
        <translation>compact Pdf</translation>
    </message>
    <message>
        <source>可搜索pdf</source>
        <translation>searchable Pdf</translation>
    </message>
    <message>
        <source>xps</source>
        <translation>xps</translation>
    </message>
    <message>
        <source>双面模式</source>
        <translation>Duplex mode</translation>
    </message>
    <message>
        <source>单面</source>
        <translation>simplex</translation>
    </message>
    <message>
        <source>双面</source>
        <translation>duplex</translation>
    </message>
    <message>
        <source>曝光模式</source>
        <translation>Exposure mode</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>text</translation>
    </message>
    <message>
        <source>文本打印照片</source>
        <translation>text and printed photo</translation>
    </message>
    <message>
        <source>打印照片</source>
        <translation>printed photo</translation>
    </message>
    <message>
        <source>文本照片</source>
        <translation>text and photo</translation>
    </message>
    <message>
        <source>照片</source>
        <translation>photo</translation>
    </message>
    <message>
        <source>曝光等级</source>
        <translation>Exposure level</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>特殊设置</source>
        <translation>Special settings</translation>
    </message>
    <message>
        <source>压缩方式</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>mh</source>
        <translation>mh</translation>
    </message>
    <message>
        <source>mmr</source>
        <translation>mmr</translation>
    </message>
    <message>
        <source>压缩率</source>
        <translation>Compression ratio</translation>
    </message>
    <message>
        <source>低</source>
        <translation>low</translation>
    </message>
    <message>
        <source>中等</source>
        <translation>medium</translation>
    </message>
    <message>
        <source>高</source>
        <translation>high</translation>
    </message>
    <message>
        <source>扫描模式</source>
        <translation>Scan mode</translation>
    </message>
    <message>
        <source>跳过空白页</source>
        <translation>skip blank page</translation>
    </message>
    <message>
        <source>翻页方向</source>
        <translation>Page turn</translation>
    </message>
    <message>
        <source>书本</source>
        <translation>book</translation>
    </message>
    <message>
        <source>便笺</source>
        <translation>note pad</translation>
    </message>
    <message>
        <source>平台连续扫描</source>
        <translation>Continuous scan</translation>
    </message>
    <message>
        <source>是</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>no</translation>
    </message>
    <message>
        <source>原稿介质</source>
        <translation>Paper type</translation>
    </message>
    <message>
        <source>正常1</source>
        <translation>normal 1</translation>
    </message>
    <message>
        <source>正常2</source>
        <translation>normal 2</translation>
    </message>
    <message>
        <source>厚1</source>
        <translation>thick 1</translation>
    </message>
    <message>
        <source>厚2</source>
        <translation>thick 2</translation>
    </message>
    <message>
        <source>薄</source>
        <translation>thin</translation>
    </message>
    <message>
        <source>pdf密码</source>
        <translation>PDF password</translation>
    </message>
    <message>
        <source>防止渗透</source>
        <translation>Bleed-through prevention</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>System settings</translation>
    </message>
    <message>
        <source>扫描文件命名规则</source>
        <translation>Naming of scan files</translation>
    </message>
    <message>
        <source>前缀</source>
        <translation>Prefix</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>YYMMDD</source>
        <translation>YYMMDD</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;jpg照片才有流水号&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Only jpg pictures get a serial number&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>流水号(jpeg用)</source>
        <translation>Serial number (for jpeg)</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;重启生效&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Takes effect after a restart&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>(重启程序生效)</source>
        <translation>(after restarting the program)</translation>
    </message>
    <message>
        <source>皮肤</source>
        <translation>Skin</translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>推扫描</source>
        <translation>Push scan</translation>
    </message>
    <message>
        <source>开启推扫描功能(网络)</source>
        <translation>Enable push scan (network)</translation>
    </message>
    <message>
        <source>日志管理</source>
        <translation>Log management</translation>
    </message>
    <message>
        <source>生成日志(重启程序生效)</source>
        <translation>Write logs (after restarting the program)</translation>
    </message>
    <message>
        <source>日志导出</source>
        <translation>Export logs</translation>
    </message>
    <message>
        <source>pdf合成(jpeg)</source>
        <translation>Merge into PDF (jpeg)</translation>
    </message>
    <message>
        <source>需合成的图片张数</source>
        <translation>Pictures to merge</translation>
    </message>
    <message>
        <source>合成pdf</source>
        <translation>Merge PDF</translation>
    </message>
    <message>
        <source>清空历史图片</source>
        <translation>Clear past pictures</translation>
    </message>
    <message>
        <source>ID卡扫描</source>
        <translation>ID card scan</translation>
    </message>
    <message>
        <source>开启id卡扫描(玻璃平台)</source>
        <translation>Enable ID card scan (glass platen)</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>获得预览(a4)</source>
        <translation>Get preview (a4)</translation>
    </message>
    <message>
        <source>获取扫描范围</source>
        <translation>Take scan region</translation>
    </message>
    <message>
        <source>取消扫描范围</source>
        <translation>Cancel scan region</translation>
    </message>
    <message>
        <source>清空预览</source>
        <translation>Clear preview</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>测试管理</source>
        <translation>Test management</translation>
    </message>
    <message>
        <source>打开测试模式</source>
        <translation>Open test mode</translation>
    </message>
    <message>
        <source>检测区域边框设置</source>
        <translation>Check region frame</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>红</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>蓝</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>绿</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>黑</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>获取测试模板图片</source>
        <translation>Get test template picture</translation>
    </message>
    <message>
        <source>获取检测区域</source>
        <translation>Take check region</translation>
    </message>
    <message>
        <source>获取不检测区域</source>
        <translation>Take excluded region</translation>
    </message>
    <message>
        <source>彩色正误差</source>
        <translation>Color plus tolerance</translation>
    </message>
    <message>
        <source>彩色负误差</source>
        <translation>Color minus tolerance</translation>
    </message>
    <message>
        <source>png</source>
        <translation>png</translation>
    </message>
    <message>
        <source>平板</source>
        <translation>tablet</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>扫描客户端</source>
        <translation>Scan client</translation>
    </message>
    <message>
        <source>扫描仪</source>
        <translation>Scanner</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;参数设置&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Parameter settings&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;选择配置文件&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Open a settings file&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;保存配置文件&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Save a settings file&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ofd&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ofd&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>ofd</source>
        <translation>ofd</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;纸张需正向放置、先扫描生成jpeg 或者 tiff&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Place the paper face up and scan to jpeg or tiff first&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>ocr</source>
        <translation>ocr</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;保存图片&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Save pictures&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;打开图片&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Open pictures&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;清空图片&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Clear pictures&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>扫描图像展示区</source>
        <translation>Scanned images</translation>
    </message>
    <message>
        <source>缩放：00.00%</source>
        <translation>Scale: 00.00%</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;向左旋转&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Rotate left&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;向右旋转&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Rotate right&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;复位&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Reset&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;亮度&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Brightness&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;亮度调节&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Adjust brightness&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;对比度&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Contrast&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;对比度调节&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Adjust contrast&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>图片属性</source>
        <translation>Picture attributes</translation>
    </message>
    <message>
        <source>属性1</source>
        <translation>Attributes</translation>
    </message>
    <message>
        <source>图片缩略图</source>
        <translation>Thumbnails</translation>
    </message>
    <message>
        <source>图片扫描</source>
        <translation>Scanning</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;图片导出路径&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Output folder&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;扫描&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Scan&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>扫描</source>
        <translation>scan</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;取消扫描&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cancel scan&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>取消扫描</source>
        <translation>Cancel scan</translation>
    </message>
    <message>
        <source>扫描状态查看</source>
        <translation>Scanner status</translation>
    </message>
    <message>
        <source>原稿尺寸:</source>
        <translation>Original size:</translation>
    </message>
    <message>
        <source>设备状态:</source>
        <translation>Device status:</translation>
    </message>
    <message>
        <source>故障状态:</source>
        <translation>Error status:</translation>
    </message>
    <message>
        <source>墨盒状态:</source>
        <translation>Cartridge status:</translation>
    </message>
    <message>
        <source>纸盒状态:</source>
        <translation>Tray status:</translation>
    </message>
    <message>
        <source>扫描设置</source>
        <translation>Scan settings</translation>
    </message>
    <message>
        <source>端口(切换扫描仪)</source>
        <translation>Port (switch scanner)</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>open image file</source>
        <translation>open image file</translation>
    </message>
    <message>
        <source>Image files(*.bmp *.jpg *.jpeg *.pbm *.pgm *.png *.ppm *.xbm *.xpm *.tiff *.tif);;All files (*.*)</source>
        <translation>Image files(*.bmp *.jpg *.jpeg *.pbm *.pgm *.png *.ppm *.xbm *.xpm *.tiff *.tif);;All files (*.*)</translation>
    </message>
    <message>
        <source>Image files(*.ini);;All files (*.*)</source>
        <translation>Image files(*.ini);;All files (*.*)</translation>
    </message>
</context>
<context>
    <name>tiffCovert</name>
    <message>
        <source>write File</source>
        <translation>write File</translation>
    </message>
    <message>
        <source>Cannot open file:
%1</source>
        <translation>Cannot open file:
%1</translation>
    </message>
</context>
<context>
    <name>dialogSearchDevice</name>
    <message>
        <source>查找设备</source>
        <translation>Find devices</translation>
    </message>
    <message>
        <source>正在查找设备.....</source>
        <translation>Searching for devices.....</translation>
    </message>
</context>
<context>
    <name>listDevice</name>
    <message>
        <source>设备列表</source>
        <translation>Device list</translation>
    </message>
    <message>
        <source>清空显示设备</source>
        <translation>Clear shown devices</translation>
    </message>
    <message>
        <source>查找设备</source>
        <translation>Find devices</translation>
    </message>
    <message>
        <source>清除历史设备</source>
        <translation>Clear device history</translation>
    </message>
    <message>
        <source>选定(默认第一个设备)</source>
        <translation>Choose (first device by default)</translation>
    </message>
    <message>
        <source>手动新增Ip</source>
        <translation>Add IP manually</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
</context>
<context>
    <name>formCacelScan</name>
    <message>
        <source>cacel scan</source>
        <translation>cacel scan</translation>
    </message>
    <message>
        <source>取消扫描中.................</source>
        <translation>Cancelling the scan.................</translation>
    </message>
</context>
<context>
    <name>formScanTips</name>
    <message>
        <source>扫描</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>tips....</source>
        <translation>tips....</translation>
    </message>
</context>
<context>
    <name>formScanContiue</name>
    <message>
        <source>继续扫描</source>
        <translation>Continue scanning</translation>
    </message>
    <message>
        <source>(重新放入纸张)继续扫描</source>
        <translation>(Reload the paper) Continue scanning</translation>
    </message>
    <message>
        <source>玻璃平台是否继续扫描...........</source>
        <translation>Continue scanning on the glass platen?</translation>
    </message>
    <message>
        <source>完成扫描</source>
        <translation>Finish scanning</translation>
    </message>
</context>
<context>
    <name>formScanTest</name>
    <message>
        <source>测试结果</source>
        <translation>Test result</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
</context>
<context>
    <name>formShowPushScanRet</name>
    <message>
        <source>推扫描文件生成</source>
        <translation>Push scan files</translation>
    </message>
    <message>
        <source>推扫描</source>
        <translation>Push scan</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>aboutKozuScanner</name>
    <message>
        <source>扫描仪客户端</source>
        <translation>Scanner Client</translation>
    </message>
    <message>
        <source>扫描仪</source>
        <translation>Scanner</translation>
    </message>
    <message>
        <source>版本信息</source>
        <translation>Version information</translation>
    </message>
</context>
<context>
    <name>formPortChoose</name>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>端口(选择扫描仪设备)</source>
        <translation>Port (choose the scanner device)</translation>
    </message>
    <message>
        <source>使用本地usb端口</source>
        <translation>Use the local USB port</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>自动搜索扫描仪</source>
        <translation>Search for scanners automatically</translation>
    </message>
    <message>
        <source>指定扫描仪ip</source>
        <translation>Set the scanner IP</translation>
    </message>
    <message>
        <source>查找设备</source>
        <translation>Find device</translation>
    </message>
    <message>
        <source>确定(选定设备)</source>
        <translation>OK (choose the device)</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
