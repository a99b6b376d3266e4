#include "pages/CMmsPage.h"

#include "codec/TextEncoding.h"
#include "pages/AtQuoted.h"
#include "pages/IPageHost.h"
#include "picture/CPictureCtrl.h"
#include "platform/DialogLook.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/ValueLabel.h"
#include "serial/ReplyCodes.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The operator's WAP gateway that carries MMS, port 80.
constexpr char kGateway[] = "10.0.0.172";

// Command text for an edit's value as the module receives it.
QByteArray CommandText(const QString& text) {
    return platform::ToGbk(text).value_or(text.toUtf8());
}

QString Unsendable() {
    return CMmsPage::tr("彩信主题或内容中有无法发送的字符(如表情符号),请删除后再发送");
}

} // namespace

CMmsPage::CMmsPage(QWidget* parent) : CPageDialog(parent) {
    // Replies that arrive before the first send must do nothing.
    m_nStep = kStepOver;

    MapMessage(WM_RSP_OK, &CMmsPage::OnRspOk);
    MapMessage(WM_RSP_CONNECT, &CMmsPage::OnRspConnect);
    MapMessage(WM_RSP_ERROR, &CMmsPage::OnRspError);
}

QString CMmsPage::Footer() {
    return QStringLiteral("\n软件：Quillet"
                          "\n说明：开源的 SIM900 模块测试工具"
                          "\n获取：Quillet 项目的源代码仓库"
                          "\n问题反馈：Quillet 项目的问题跟踪页");
}

void CMmsPage::OnInitDialog() {
    auto line = [this](const char* name, int x, int y, int cx, int cy) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(platform::DluToPixels(this, x, y, cx, cy));
        edit->setMaxLength(std::numeric_limits<int>::max()); // no limit of the page's own
        return edit;
    };
    m_editMmsc = line("m_editMmsc", 42, 8, 118, 12);
    AddLabel(tr("彩信息中心:"), 1, 10, 38, 8, Qt::AlignRight, m_editMmsc)
        ->setObjectName(QStringLiteral("labelMmsc"));
    m_editRecipient = line("m_editRecipient", 42, 23, 118, 12);
    m_editRecipient->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    AddLabel(tr("彩信收件人:"), 1, 25, 38, 8, Qt::AlignRight, m_editRecipient)
        ->setObjectName(QStringLiteral("labelRecipient"));
    m_editCc = line("m_editCc", 42, 38, 118, 12);
    AddLabel(tr("抄送:"), 1, 40, 38, 8, Qt::AlignRight, m_editCc)
        ->setObjectName(QStringLiteral("labelCc"));
    m_editSubject = line("m_editSubject", 42, 53, 118, 12);
    AddLabel(tr("主题:"), 1, 55, 38, 8, Qt::AlignRight, m_editSubject)
        ->setObjectName(QStringLiteral("labelSubject"));

    m_editContent = new QPlainTextEdit(this);
    m_editContent->setObjectName(QStringLiteral("m_editContent"));
    m_editContent->setGeometry(platform::DluToPixels(this, 42, 68, 118, 48));
    m_editContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editContent->setTabChangesFocus(true);
    AddLabel(tr("内容:"), 1, 69, 38, 8, Qt::AlignRight, m_editContent)
        ->setObjectName(QStringLiteral("labelContent"));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("framePicture"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setGeometry(platform::DluToPixels(this, 42, 115, 118, 74));

    m_picture = new CPictureCtrl(this);
    m_picture->setObjectName(QStringLiteral("m_picture"));
    m_rcPicture = platform::DluToPixels(this, 44, 120, 115, 67);
    m_picture->setGeometry(m_rcPicture);
    m_picture->SetPaintRect(QRect(QPoint(0, 0), m_picture->size()));
    AddLabel(tr("图片:"), 1, 119, 39, 8, Qt::AlignRight, m_picture)
        ->setObjectName(QStringLiteral("labelPicture"));

    auto button = [this](const char* name, const QString& text, int x, int cx) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(platform::DluToPixels(this, x, 193, cx, 12));
        b->setAccessibleName(text);
        b->setAutoDefault(false);
        return b;
    };
    m_btnClear = button("m_btnClear", tr("清空重填"), 42, 36);
    m_btnOpen = button("m_btnOpen", tr("打开图片"), 83, 37);
    m_btnSend = button("m_btnSend", tr("发送信息"), 124, 36);

    // Where the send stands: the step, and while a payload goes out its bytes
    // and the time left; three lines, for how a send ended.
    m_labelStatus = new QLabel(this);
    m_labelStatus->setObjectName(QStringLiteral("labelStatus"));
    m_labelStatus->setGeometry(platform::DluToPixels(this, 42, 209, 118, 30));
    m_labelStatus->setWordWrap(true);
    m_labelStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    platform::SetValueCaption(m_labelStatus, tr("发送进度"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressUpload"));
    m_progress->setGeometry(platform::DluToPixels(this, 42, 241, 118, 8));
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(tr("上传进度"));
    m_progress->hide();

    // Tab order follows the template.
    setTabOrder(m_editMmsc, m_editRecipient);
    setTabOrder(m_editRecipient, m_editCc);
    setTabOrder(m_editCc, m_editSubject);
    setTabOrder(m_editSubject, m_editContent);
    setTabOrder(m_editContent, m_btnClear);
    setTabOrder(m_btnClear, m_btnOpen);
    setTabOrder(m_btnOpen, m_btnSend);

    m_editMmsc->setText(QStringLiteral("mmsc.monternet.com"));
    m_editRecipient->setText(QStringLiteral("13800138000"));
    m_editCc->setText(QStringLiteral("cc@example.com"));
    m_editSubject->setText(QStringLiteral("彩信测试"));
    m_editContent->setPlainText(QStringLiteral("Quillet SIM900 彩信测试"));

    connect(m_btnOpen, &QPushButton::clicked, this, &CMmsPage::OnOpenPicture);
    connect(m_btnClear, &QPushButton::clicked, this, &CMmsPage::OnClear);
    connect(m_btnSend, &QPushButton::clicked, this, &CMmsPage::OnSend);
}

void CMmsPage::SetLineRate(int baud) {
    if (baud > 0) {
        m_nLineBaud = baud;
        m_bLineBaudSet = true;
    }
}

void CMmsPage::OnOpenPicture() {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::AnyFile); // a typed name need not exist
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(tr("Image (*.jpg *.gif)"));
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    LoadPicture(dialog.selectedFiles().constFirst());
}

bool CMmsPage::LoadPicture(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toUpper();
    const int kind = ext == QStringLiteral("JPG") ? 1 : ext == QStringLiteral("GIF") ? 2 : 0;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size > qint64{kMaxPictureBytes}) {
        // The whole file must fit the command buffer: a cut picture would be
        // a broken one on the recipient's phone.
        platform::MessageBox(this, tr("图片文件有 %1 字节, 超过了可发送的 %2 字节, "
                                                  "未载入; 原来的图片保持不变")
                                       .arg(size)
                                       .arg(kMaxPictureBytes));
        return false;
    }
    const QByteArray contents = file.readAll();
    if (contents.size() != size)
        return false;
    const std::uint64_t before = m_picture->RawGeneration();
    const bool shown = m_picture->LoadFromMemory(contents);
    if (m_picture->RawGeneration() == before)
        return false; // refused (too many pixels, said in a box): picture, bytes and kind stay
    // The kind follows the bytes now attached, so the download command always
    // names what is uploaded.
    m_nPicKind = kind;
    // The control takes the picture's size when it loads one; the preview
    // keeps the frame's place and the picture is drawn whole, shrunk to fit
    // it with its proportions where it is larger.
    m_picture->setGeometry(m_rcPicture);
    if (!shown)
        return false; // the bytes stay attached and are sent as they are
    QBuffer buffer;
    buffer.setData(contents);
    const QSize natural = QImageReader(&buffer).size();
    if (natural.isValid() && !natural.isEmpty()) {
        const double scale = std::min({1.0, double(m_rcPicture.width()) / natural.width(),
                                       double(m_rcPicture.height()) / natural.height()});
        m_picture->SetPaintRect(QRect(0, 0, std::max(1, int(natural.width() * scale)),
                                      std::max(1, int(natural.height() * scale))));
    }
    m_picture->StartDisplay();
    return true;
}

void CMmsPage::OnClear() {
    m_editContent->setPlainText(QString());
    m_picture->ClearPicture();
    m_nPicKind = 0;
}

void CMmsPage::OnSend() {
    IPageHost* host = Host();
    if (!host)
        return;
    if (!host->ModuleReady()) {
        platform::MessageBox(this, tr("模块尚未被初始化"));
        return;
    }
    if (!host->Family().mms) {
        // The LTE families' AT manuals have no MMS commands: nothing to send.
        platform::MessageBox(this, tr("此模块 (%1) 不提供彩信功能, 未发送")
                                       .arg(QString::fromLatin1(host->Family().name)));
        return;
    }
    if (!m_bLineBaudSet && host->LineRate() > 0)
        m_nLineBaud = host->LineRate();
    if (m_editRecipient->text().isEmpty()) {
        platform::MessageBox(this, tr("请输入彩信收件人"));
        return;
    }
    if (m_editMmsc->text().isEmpty()) {
        platform::MessageBox(this, tr("请输里彩信中心地址"));
        return;
    }
    if (m_editSubject->text().isEmpty()) {
        platform::MessageBox(this, tr("请输入彩信主题"));
        return;
    }
    if (m_editContent->toPlainText().isEmpty()) {
        platform::MessageBox(this, tr("请输入彩信文本内容"));
        return;
    }
    if (!platform::SendableGbk(m_editSubject->text()) || !platform::SendableGbk(m_editContent->toPlainText())) {
        platform::MessageBox(this, Unsendable());
        return;
    }
    if (!QuotableOrSay(m_editMmsc->text(), tr("彩信中心地址")) ||
        !QuotableOrSay(m_editRecipient->text(), tr("彩信收件人")))
        return;
    // The upload's progress comes from the port, and a send whose port goes
    // away ends with a word instead of waiting for ever.
    host->WatchLine(this, [this](std::uint64_t unwritten, bool open) { OnLine(unwritten, open); });
    // Also in the middle of a send: it starts over, and what the earlier
    // run still waits for is no longer this run's.
    host->Withdraw(this);
    StopProgress();
    m_nStep = 0;
    SendMessage(WM_RSP_OK);
}

void CMmsPage::OnRspOk() {
    // A reply after a payload means the module has all of it.
    StopProgress();
    const int step = m_nStep;
    if (step < 0 || step >= kStepOver)
        return;
    auto command = [this, step](int next, const QByteArray& text) {
        m_nStep = next;
        m_strWaitingFor = QString::fromLatin1(text.trimmed());
        ShowStep(tr("第 %1 步: %2").arg(step).arg(m_strWaitingFor));
        Transmit(text);
    };
    switch (step) {
    case 0:
        command(1, QByteArrayLiteral("ATE0\r\n"));
        break;
    case 1:
        command(2, QByteArrayLiteral("AT+CMMSTERM\r\n"));
        break;
    case 2:
        command(3, QByteArrayLiteral("AT+CMMSINIT\r\n"));
        break;
    case 3:
        // Read now, as every edit is: checked again, it may have changed.
        if (QuotableOrSay(m_editMmsc->text(), tr("彩信中心地址")))
            command(4, "AT+CMMSCURL=\"" + CommandText(m_editMmsc->text()) + "\"\r\n");
        else
            EndSequence(tr("彩信未发送"));
        break;
    case 4:
        command(5, QByteArrayLiteral("AT+CMMSCID=1\r\n"));
        break;
    case 5:
        command(6, QByteArrayLiteral("AT+CMMSPROTO=\"") + kGateway + "\",80\r\n");
        break;
    case 6:
        command(7, QByteArrayLiteral("AT+CMMSSENDCFG=6,3,0,0,2,4\r\n"));
        break;
    case 7:
        command(8, QByteArrayLiteral("AT+SAPBR=3,1,\"Contype\",\"GPRS\"\r\n"));
        break;
    case 8:
        command(9, QByteArrayLiteral("AT+SAPBR=1,1\r\n"));
        break;
    case 9:
        command(10, QByteArrayLiteral("AT+SAPBR=2,1\r\n"));
        break;
    case 10:
        command(m_picture->GetRawSize() != 0 ? 11 : 13, QByteArrayLiteral("AT+CMMSEDIT=1\r\n"));
        break;
    case 11: {
        const std::uint32_t size = m_picture->GetRawSize();
        if (size == 0) {
            // Cleared since step 10: the message goes without a picture.
            m_nStep = 13;
            OnRspOk();
            break;
        }
        if (size > kMaxPictureBytes) {
            platform::MessageBox(this,
                                 tr("图片超过 %1 字节, 未发送").arg(kMaxPictureBytes));
            EndSequence(tr("彩信未发送"));
            break;
        }
        // The bytes announced now are the bytes uploaded next, whatever the
        // user picks in between.
        m_payload = QByteArray(static_cast<qsizetype>(size), Qt::Uninitialized);
        m_picture->CopyRawBytes(m_payload.data(), kMaxPictureBytes);
        const QByteArray n = QByteArray::number(size);
        switch (m_nPicKind) {
        case 1:
            command(12, "AT+CMMSDOWN=\"PIC\"," + n + "," + DownloadTime(size, 50000) +
                            ",\"image<m>.jpg\"\r\n");
            break;
        case 2:
            command(12, "AT+CMMSDOWN=\"PIC\"," + n + "," + DownloadTime(size, 5000) +
                            ",\"image<m>.gif\"\r\n");
            break;
        default:
            command(12, "AT+CMMSDOWN=\"PIC\"," + n + "," + DownloadTime(size, 5000) + "\r\n");
            break;
        }
        break;
    }
    case 12:
        m_nStep = 13;
        TransmitPayload(m_payload, tr("第 12 步: 图片上传"));
        break;
    case 13:
        if (const std::optional<QByteArray> cmd =
                AnnounceText(m_editContent->toPlainText() + Footer(), "TEXT"))
            command(14, *cmd);
        break;
    case 14:
        m_nStep = 15;
        TransmitPayload(m_payload, tr("第 14 步: 文本上传"));
        break;
    case 15:
        if (const std::optional<QByteArray> cmd = AnnounceText(m_editSubject->text(), "TITLE"))
            command(16, *cmd);
        break;
    case 16:
        m_nStep = 17;
        TransmitPayload(m_payload, tr("第 16 步: 主题上传"));
        break;
    case 17:
        if (QuotableOrSay(m_editRecipient->text(), tr("彩信收件人")))
            command(19, "AT+CMMSRECP=\"" + CommandText(m_editRecipient->text()) + "\"\r\n");
        else
            EndSequence(tr("彩信未发送"));
        break;
    case 19:
        command(20, QByteArrayLiteral("AT+CMMSSEND\r\n"));
        break;
    case 20:
        command(21, QByteArrayLiteral("AT+CMMSEDIT=0\r\n"));
        break;
    case 21:
        EndSequence(tr("彩信已发送"));
        break;
    default:
        break;
    }
}

std::optional<QByteArray> CMmsPage::AnnounceText(const QString& text, const char* type) {
    const std::optional<QByteArray> gbk = platform::SendableGbk(text);
    if (!gbk) {
        // Changed since the send was checked.
        platform::MessageBox(this, Unsendable());
        EndSequence(tr("彩信未发送"));
        return std::nullopt;
    }
    const int n = Ucs2ByteCount(*gbk);
    if (n == 0) {
        // An emptied subject ends the send silently.
        EndSequence(QString());
        return std::nullopt;
    }
    if (static_cast<std::size_t>(n) + 2 > CMD_BUF_SIZE) {
        platform::MessageBox(this,
                             tr("彩信文本超过 %1 字节, 未发送").arg(CMD_BUF_SIZE));
        EndSequence(tr("彩信未发送"));
        return std::nullopt;
    }
    // The byte-order mark, then the text as UTF-16LE: exactly the size announced.
    m_payload = QByteArray(n + 2, Qt::Uninitialized);
    m_payload[0] = '\xFF';
    m_payload[1] = '\xFE';
    const int written =
        AnsiToUtf16Le(*gbk, reinterpret_cast<std::uint8_t*>(m_payload.data()) + 2, n);
    m_payload.truncate(written + 2);
    const QByteArray size = QByteArray::number(m_payload.size());
    return QByteArrayLiteral("AT+CMMSDOWN=\"") + type + "\"," + size + "," +
           DownloadTime(m_payload.size(), 10000) + "\r\n";
}

QByteArray CMmsPage::DownloadTime(std::int64_t bytes, int specified) const {
    // The module gives up on a payload that takes longer than announced; at
    // the line rate a large picture needs far more than the usual value, so
    // the time covers the line time with a quarter to spare and two seconds
    // for the module, in whole seconds.
    const double lineMs = static_cast<double>(bytes) * 10.0 * 1000.0 / m_nLineBaud;
    const auto needed =
        static_cast<std::int64_t>(std::ceil((lineMs * 1.25 + 2000.0) / 1000.0)) * 1000;
    return QByteArray::number(std::max<std::int64_t>(specified, needed));
}

void CMmsPage::OnRspConnect() {
    SendMessage(WM_RSP_OK);
}

void CMmsPage::OnRspError() {
    if (m_nStep == 2 || m_nStep == 9) {
        // Terminating an MMS session that was not open, or opening a bearer
        // already open, is no failure: go on as on OK.
        SendMessage(WM_RSP_OK);
        return;
    }
    if (m_nStep < 0 || m_nStep >= kStepOver)
        return; // no send of ours is waiting
    StopProgress();
    ShowStep(tr("彩信发送失败: %1 得到 ERROR").arg(m_strWaitingFor));
    platform::MessageBox(this, tr("彩信发送失败"));
}

void CMmsPage::OnExchangeEnded(ExchangeEnd why, const QByteArray& command) {
    (void)command;
    // A closed port is followed on the line watch, which knows what was written.
    if (why == ExchangeEnd::PortClosed || m_nStep < 0 || m_nStep >= kStepOver)
        return;
    const QString status = tr("彩信发送已中止: %1 未得到回复 (%2)").arg(m_strWaitingFor, DescribeExchangeEnd(why));
    EndSequence(status);
    Tell(status);
}

void CMmsPage::Transmit(const QByteArray& text) {
    // A command the port refused gets no reply: end here rather than wait.
    if (!SendText(text))
        EndSequence(tr("串口未接受命令, 发送已中止"));
}

void CMmsPage::TransmitPayload(const QByteArray& payload, const QString& what) {
    // The progress is armed first: the reply to the payload may arrive
    // while it is being handed over.
    m_nUploadTotal = payload.size();
    m_nUploadUnwritten = m_nUploadTotal; // until the port says otherwise
    m_strUploadWhat = what;
    m_strWaitingFor = what;
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->show();
    UpdateProgress();
    if (!SendPayload(payload.constData(), static_cast<std::uint32_t>(payload.size())))
        EndSequence(tr("串口未接受数据, 发送已中止"));
}

void CMmsPage::UpdateProgress() {
    if (m_nUploadTotal <= 0)
        return;
    // What the port has written; the time left is the rest at the line rate.
    const double bytesPerMs = m_nLineBaud / 10.0 / 1000.0;
    const std::int64_t written = m_nUploadTotal - m_nUploadUnwritten;
    if (written >= m_nUploadTotal) {
        m_labelStatus->setText(tr("%1 %n 字节已写出, 等待模块确认", nullptr, static_cast<int>(m_nUploadTotal))
                                   .arg(m_strUploadWhat));
        m_progress->setValue(1000);
        return;
    }
    const auto left =
        static_cast<std::int64_t>(std::ceil((m_nUploadTotal - written) / bytesPerMs / 1000.0));
    m_labelStatus->setText(tr("%1 %2/%3 字节, 剩余约 %4 秒")
                               .arg(m_strUploadWhat)
                               .arg(written)
                               .arg(m_nUploadTotal)
                               .arg(left));
    m_progress->setValue(static_cast<int>(written * 1000 / m_nUploadTotal));
}

void CMmsPage::StopProgress() {
    if (m_nUploadTotal == 0)
        return;
    m_nUploadTotal = 0;
    m_nUploadUnwritten = 0;
    m_progress->hide();
}

void CMmsPage::OnLine(std::uint64_t unwritten, bool open) {
    if (open) {
        if (m_nUploadTotal <= 0)
            return;
        // Earlier requests still on the line count against this payload.
        m_nUploadUnwritten =
            static_cast<std::int64_t>(std::min<std::uint64_t>(unwritten, m_nUploadTotal));
        UpdateProgress();
        return;
    }
    if (m_nStep < 0 || m_nStep >= kStepOver)
        return; // no send of ours is under way
    // No reply can come now, and what the port had not written is gone.
    QString status;
    if (m_nStep == 21) {
        EndSequence(tr("彩信已发送")); // only the closing of the edit buffer was owed
        return;
    }
    if (m_nStep == 20) {
        status = tr("串口已关闭, 未收到彩信发送的结果, 彩信可能未发出");
    } else if (m_nUploadTotal > 0) {
        status = tr("串口已关闭, 彩信发送已中止: %1 写出 %2/%3 字节, 其余已丢弃")
                     .arg(m_strUploadWhat)
                     .arg(m_nUploadTotal - m_nUploadUnwritten)
                     .arg(m_nUploadTotal);
    } else {
        status = tr("串口已关闭, 彩信发送已中止: %1 未得到回复").arg(m_strWaitingFor);
    }
    EndSequence(status);
    // A hidden page opens no box; the status stays for when it is shown.
    if (IsShownPage())
        platform::MessageBox(this, status);
}

bool CMmsPage::QuotableOrSay(const QString& value, const QString& field) {
    const std::optional<QChar> bad = UnquotableChar(value);
    if (!bad)
        return true;
    const char16_t c = bad->unicode();
    const QString name = c == u'"'    ? tr("双引号 \"")
                         : c == u'\r' ? tr("回车符")
                         : c == u'\n' ? tr("换行符")
                         : c == 0x1A  ? tr("Ctrl-Z")
                                     : tr("控制字符 0x%1").arg(int(c), 2, 16, QLatin1Char('0'));
    platform::MessageBox(this,
                         tr("%1中有不能放进 AT 命令的字符: %2, 请删除后再发送").arg(field, name));
    return false;
}

void CMmsPage::ShowStep(const QString& what) {
    if (m_labelStatus)
        m_labelStatus->setText(what);
}

void CMmsPage::EndSequence(const QString& status) {
    // Idle, not 0: at 0 a stray OK would start an unasked send.
    m_nStep = kStepOver;
    StopProgress();
    ShowStep(status);
}
