// The connection chooser: creation, its modes, the busy state, OK and the
// stored choice, its texts and its frame.

#include "portChoose/formportchoose.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyleOption>

#include "common/clientlog.h"
#include "common/vonncommon.h"
#include "discoverylanguage.h"
#include "kozuscanconst.h"
#include "portChoose/portchoosechoice.h"
#include "udpdiscoveryrules.h"
#include "ui_formPortChoose.h"

namespace {

// Ids of the mode boxes in their button group.
constexpr int kAutoFindId = 1;
constexpr int kUsbId = 2;
constexpr int kManualIpId = 3;

// Systems on which the window stays opaque.
constexpr int kOsUnionTech = 2;
constexpr int kOsAstra = 4;

// Search timings of the chooser.
constexpr int kChooserFirstReplyWaitMs = 500;
constexpr int kChooserSearchTimeoutMs = 4000;

// Each entry is a complete rule with its closing brace, because styleSheetRules joins them with
// nothing in between. The text must stay Latin-1, as it is read with fromLatin1.
const char* const kStyleRules[] = {
    "#wi{background: #F0F2F4;border-radius:10px;}",
    "#wiTitle{background: #FFFFFF;border-top-right-radius:10px;border-top-left-radius:10px;}",
    "#laTitleTxt{font-size: 10pt;color:rgb(0, 0, 0);}",
    "#btnCacel,#btnManualIp,#btnAutoFindUpdate,#btnOk,#btnUsbUpdate{background-color:rgb(255, "
    "255, 255);border: 1px solid;}",
    "QPushButton#btnCacel:hover,#btnManualIp:hover,#btnAutoFindUpdate:hover,#btnUsbUpdate:hover,"
    "#btnOk:hover{font-size: 10pt;border-color:rgb(29, 137, 239);}",
    "QPushButton#btnCacel:pressed,#btnManualIp:pressed,#btnAutoFindUpdate:pressed,#btnUsbUpdate:"
    "pressed{color:rgb(255, 255, 255);background: "
    "qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0#B4D3F5,stop:1#3690EF);}",
    "#btnOk:pressed{color:rgb(0, 0, 0);background-color: rgb(154, 146, 143);border-color:rgb(154, "
    "146, 143);}",
    "#btnAutoFindUpdate:disabled,#btnUsbUpdate:disabled,#btnManualIp:disabled,#leIp:disabled,"
    "#leUsb:disabled,#comAutoFindDevices:disabled,#btnOk:disabled{color:rgb(0, 0, 0);font-size: "
    "10pt;background-color: rgb(154, 146, 143);border-color:rgb(154, 146, 143);}",
    "#leIp,#leUsb{background-color:rgb(255, 255, 255);border-radius: 2px;}",
    "#laTitleName{border-image: url(:/ui/blue/scanner.png);}",
    "#btnQuit{border-image: url(:/ui/blue/quit.png);}",
    "#btnMax{border-image: url(:/ui/blue/max.png);}",
    "#btnMin{border-image: url(:/ui/blue/min.png);}",
    "#btnQuit:hover,#btnMax:hover,#btnMin:hover{background-color:rgb(179, 200, 192);}",
};

// The QPointer turns null by itself when the window is destroyed, so getInstance never returns a
// dangling pointer and makes a new window instead.
QPointer<formPortChoose>& theInstance() {
    static QPointer<formPortChoose> instance;
    return instance;
}

}  // namespace

// The window has no parent that would delete it, so its deletion is tied to aboutToQuit. qApp must
// exist before the first call, as it is the sender in that connection.
formPortChoose* formPortChoose::getInstance() {
    QPointer<formPortChoose>& instance = theInstance();
    if (instance.isNull()) {
        CLIENT_LOG_WARN("new formPortChoose instace");
        instance = new formPortChoose(nullptr);
        connect(qApp, &QCoreApplication::aboutToQuit, instance.data(), &QObject::deleteLater);
    }
    return instance.data();
}

QString formPortChoose::styleSheetRules() {
    QString joined;
    for (const char* rule : kStyleRules) {
        joined += QString::fromLatin1(rule);
    }
    return joined;
}

// setupUi has to run first, since everything after it works on the form's widgets. It also
// connects the slots named on_<object>_<signal>, which is why only the minimize and maximize
// buttons, whose slots are named differently, are connected by hand below.
formPortChoose::formPortChoose(QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui_formPortChoose>()),
      m_firstReplyWaitMs(kChooserFirstReplyWaitMs),
      m_searchTimeoutMs(kChooserSearchTimeoutMs),
      m_frameless(this) {
    ui->setupUi(this);

    m_modes = new QButtonGroup(this);
    // Exclusive boxes leave at most one mode checked. With none checked the group's checkedId is
    // -1, which checkedMode turns into Mode::None.
    m_modes->setExclusive(true);
    m_modes->addButton(ui->cbUseAutoFind, kAutoFindId);
    m_modes->addButton(ui->cbUseUsb, kUsbId);
    m_modes->addButton(ui->cbUseManualIp, kManualIpId);

    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        // Half of the space left over goes on each side: a window 600 wide on a screen 1920 wide
        // starts at x = 660.
        move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
    }

    listClientOptions.append(vonnCommon::getLogUseSysPath() ? QStringLiteral("yes")
                                                            : QStringLiteral("no"));
    bBusy = false;
    initLanguageShow();
    mapUsbPidName = vonnCommon::getLinuxUsbIdMap();

    const int systemType = vonnCommon::getSystemType();
    if (systemType == kOsUnionTech) {
        CLIENT_LOG_WARN("uos not set WA_TranslucentBackground");
    } else if (systemType == kOsAstra) {
        CLIENT_LOG_WARN("Astra not set WA_TranslucentBackground");
    } else {
        // A translucent window lets the desktop show through outside the 10px rounded corners of
        // #wi; an opaque one fills those corners.
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setWindowFlags(Qt::FramelessWindowHint);

    connect(ui->btnMin, &QPushButton::clicked, this, &formPortChoose::onMinimizeClicked);
    connect(ui->btnMax, &QPushButton::clicked, this, &formPortChoose::onMaximizeClicked);
    // Without a system title bar, mouse input on wiTitle goes through m_frameless. Its first
    // callback does the same toggle as the maximize button; the other two only log.
    m_frameless.attach(ui->wiTitle, {[this] { onMaximizeClicked(); },
                                     [](int zone) { qDebug() << "cur is " << zone; },
                                     [] { qDebug() << "release.........."; }});

    // Without tracking, Qt delivers mouse moves only while a button is held down. The setting is
    // per widget and is not inherited, so the window and both panels each need it.
    setMouseTracking(true);
    ui->wiTitle->setMouseTracking(true);
    ui->wi->setMouseTracking(true);

    // A sheet set on the widget itself would win over the window's rules where they conflict, so
    // the form's own sheet on wi is dropped before the joined rules are applied.
    ui->wi->setStyleSheet(QString());
    setStyleSheet(styleSheetRules());
}

// Defined here because ui_formPortChoose.h gives the complete type that the unique_ptr needs to
// delete ui.
formPortChoose::~formPortChoose() {
    // The ping task writes only into its shared state, and is bounded; it
    // still ends before the window does.
    futurePing.waitForFinished();
}

void formPortChoose::setSearchTiming(int firstReplyWaitMs, int timeoutMs) {
    m_firstReplyWaitMs = firstReplyWaitMs;
    m_searchTimeoutMs = timeoutMs;
}

// Needs ui to be set up already, because the callback handed to retranslateForLanguage rewrites
// the form's labels. m_texts holds the strings that are set at run time, such as the busy tip and
// the box messages.
void formPortChoose::initLanguageShow() {
    const QString language = vonnCommon::getLanguageShow();
    CLIENT_LOG_INFO("ishow is {}", language.toStdString());
    m_texts = kozu::scanner::portUiTextsFor(language);
    const bool loaded =
        kozu::scanner::retranslateForLanguage(language, [this] { ui->retranslateUi(this); });
    qDebug() << "bload is " << loaded;
}

// --- Modes -------------------------------------------------------------------------

formPortChoose::Mode formPortChoose::checkedMode() const {
    switch (m_modes->checkedId()) {
        case kAutoFindId:
            return Mode::AutoFind;
        case kUsbId:
            return Mode::Usb;
        case kManualIpId:
            return Mode::ManualIp;
        default:
            return Mode::None;
    }
}

// Enables the controls of one mode and disables those of the others; Mode::None would disable all
// three rows. Entering manual mode also empties leUsb, and chooseUsb refuses an empty leUsb, so a
// return to USB needs that field filled again even though vecUsbDevices is kept.
void formPortChoose::showMode(Mode mode) {
    const bool usb = mode == Mode::Usb;
    const bool autoFind = mode == Mode::AutoFind;
    const bool manual = mode == Mode::ManualIp;
    ui->leUsb->setEnabled(usb);
    ui->btnUsbUpdate->setEnabled(usb);
    ui->comAutoFindDevices->setEnabled(autoFind);
    ui->btnAutoFindUpdate->setEnabled(autoFind);
    ui->leIp->setEnabled(manual);
    ui->btnManualIp->setEnabled(manual);
    if (manual) {
        ui->leUsb->clear();
    }
}

// Upper or lower case in the word does not matter. setChecked does not emit clicked, so the
// on_cb..._clicked slots do not run and showMode must be called here. An unknown word changes
// nothing.
void formPortChoose::slotSetUiShow(QString mode) {
    CLIENT_LOG_INFO("port ui show choose {}", mode.toStdString());
    const QString word = mode.toUpper();
    if (word == PORT_AUTOFIND) {
        ui->cbUseAutoFind->setChecked(true);
        showMode(Mode::AutoFind);
    } else if (word == PORT_MANUALIP) {
        ui->cbUseManualIp->setChecked(true);
        showMode(Mode::ManualIp);
    } else if (word == PORT_USB) {
        ui->cbUseUsb->setChecked(true);
        showMode(Mode::Usb);
    }
}

void formPortChoose::on_cbUseUsb_clicked() {
    showMode(Mode::Usb);
}

void formPortChoose::on_cbUseManualIp_clicked() {
    showMode(Mode::ManualIp);
}

void formPortChoose::on_cbUseAutoFind_clicked() {
    qDebug() << "use auto ip " << ui->cbUseAutoFind->isChecked();
    showMode(Mode::AutoFind);
}

// --- Busy state ----------------------------------------------------------------------

void formPortChoose::setUiFinding() {
    bBusy = true;
    ui->laShowTips->setText(QStringLiteral("   ") + m_texts.strFinding);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->cbUseAutoFind, ui->cbUseManualIp, ui->cbUseUsb, ui->comAutoFindDevices, ui->btnOk,
             ui->btnCacel, ui->btnManualIp, ui->btnAutoFindUpdate, ui->btnUsbUpdate}) {
        w->setEnabled(false);
    }
}

// Enables the same nine controls whatever mode is checked; showMode is what narrows them to one
// row.
void formPortChoose::setUiFindFinish() {
    bBusy = false;
    ui->laShowTips->setText(QStringLiteral(" "));
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->cbUseAutoFind, ui->cbUseManualIp, ui->cbUseUsb, ui->comAutoFindDevices, ui->btnOk,
             ui->btnCacel, ui->btnManualIp, ui->btnAutoFindUpdate, ui->btnUsbUpdate}) {
        w->setEnabled(true);
    }
}

// exec runs its own event loop, so the call returns only when the box is closed, and other events,
// even ones that end this window, can be handled meanwhile.
void formPortChoose::showInfo(const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("warn"), text, QMessageBox::Ok, this);
    box.exec();
}

// --- OK and the stored choice ----------------------------------------------------------

void formPortChoose::on_btnOk_clicked() {
    CLIENT_LOG_INFO("port ui exit");
    if (bBusy) {
        return;
    }
    CLIENT_LOG_INFO("bUseUsb is {} bUseAutoIp is {} bUseManualIp is {}", ui->cbUseUsb->isChecked(),
                    ui->cbUseAutoFind->isChecked(), ui->cbUseManualIp->isChecked());
    const Mode mode = checkedMode();
    // A gate that was never set counts as consent, and with no mode checked it is not asked, since
    // no device would change.
    if (mode != Mode::None && m_changeGate && !m_changeGate()) {
        CLIENT_LOG_WARN("device not changed: a scan runs");
        showInfo(m_texts.strScanRunning);
        return;
    }
    // The window may go while a box or the address test waits.
    const QPointer<formPortChoose> self(this);
    bool chosen = true;
    switch (mode) {
        case Mode::AutoFind:
            chosen = chooseAutoFind();
            break;
        case Mode::Usb:
            chosen = chooseUsb();
            break;
        case Mode::ManualIp:
            chosen = chooseManualIp();
            break;
        case Mode::None:
            break;
    }
    // self is tested before any member is touched: once the window is gone, clearChoices would
    // work on freed memory.
    if (self.isNull() || !chosen) {
        return;
    }
    clearChoices();
}

// Row i of the combo box must stand for element i of vecAutoFindDevices, so both have to be filled
// and cleared together. An empty box gives index -1; an index past the vector is refused with the
// same message.
bool formPortChoose::chooseAutoFind() {
    CLIENT_LOG_INFO("is choose auto ip");
    const int index = ui->comAutoFindDevices->currentIndex();
    if (index < 0) {
        CLIENT_LOG_WARN("not find net device");
        showInfo(m_texts.strNotConnected + m_texts.strPower + m_texts.strNetwork);
        return false;
    }
    if (index >= vecAutoFindDevices.size()) {
        CLIENT_LOG_WARN("not find dst net device");
        showInfo(m_texts.strNotConnected + m_texts.strPower + m_texts.strNetwork);
        return false;
    }
    const QString chosen = vecAutoFindDevices.at(index);
    CLIENT_LOG_INFO("choose net device is {}", chosen.toStdString());
    // The type is the part before the first semicolon: "a;b;c" gives "a", and a string without a
    // semicolon is taken whole.
    strConnectType = chosen.section(QLatin1Char(';'), 0, 0);
    ui->btnOk->setEnabled(false);
    // The signal goes out before the choice is stored and before clearChoices empties the combo
    // box, whose text is one of its arguments.
    emit sigSendPortUiResult(PORT_AUTOFIND, strConnectType, chosen,
                             ui->comAutoFindDevices->currentText());
    saveDeviceConnectType(PORT_AUTOFIND, QString(), QString(), false);
    return true;
}

// Needs both a found device and a text in leUsb, and uses the first device found. Unlike
// chooseAutoFind it does not derive strConnectType but sends the value already there.
bool formPortChoose::chooseUsb() {
    CLIENT_LOG_INFO("is choose usb");
    if (vecUsbDevices.isEmpty()) {
        CLIENT_LOG_WARN("not find usb ret");
        showInfo(m_texts.strNotConnected + m_texts.strPower + m_texts.strUsbCable);
        return false;
    }
    if (ui->leUsb->text().isEmpty()) {
        CLIENT_LOG_WARN("usb path is empty ret");
        showInfo(m_texts.strNotConnected + m_texts.strPower + m_texts.strUsbCable);
        return false;
    }
    ui->btnOk->setEnabled(false);
    const QString chosen = vecUsbDevices.first();
    CLIENT_LOG_INFO("choose usb device is {}", chosen.toStdString());
    emit sigSendPortUiResult(PORT_USB, strConnectType, chosen, ui->leUsb->text());
    saveDeviceConnectType(PORT_USB, QString(), QString(), true);
    return true;
}

// Runs the address test without its success box. The test can outlast the window, so this method
// keeps its own guard and returns false before touching a member; the guard in on_btnOk_clicked
// then ends the call there.
bool formPortChoose::chooseManualIp() {
    const QPointer<formPortChoose> self(this);
    const bool answered = bManualIpTest(false);
    if (self.isNull()) {
        return false;
    }
    if (!answered) {
        CLIENT_LOG_WARN("not need exit");
        ui->btnOk->setEnabled(true);
        return false;
    }
    ui->btnOk->setEnabled(false);
    // first() needs a non-empty vector; a true result from bManualIpTest is what guarantees the
    // one element.
    const QString chosen = vecManualIpDevices.first();
    CLIENT_LOG_INFO("use maual ip is {}", chosen.toStdString());
    emit sigSendPortUiResult(PORT_MANUALIP, strConnectType, chosen, chosen);
    saveDeviceConnectType(PORT_MANUALIP, QStringLiteral("manualIpDevice"), chosen, true);
    return true;
}

// Runs after the signal, as it drops the lists the choice came from; strConnectType is kept. The
// choose methods leave OK disabled, so it is enabled again here for the next time the window is
// shown.
void formPortChoose::clearChoices() {
    CLIENT_LOG_INFO("clear all vec and show msg");
    ui->leIp->clear();
    ui->leUsb->clear();
    ui->comAutoFindDevices->clear();
    vecAutoFindDevices.clear();
    vecManualIpDevices.clear();
    vecUsbDevices.clear();
    close();
    ui->btnOk->setEnabled(true);
}

// The choose methods do not read the result: a choice that could not be stored is logged, and the
// switch already announced stands.
bool formPortChoose::saveDeviceConnectType(QString type, QString key, QString value,
                                           bool clearLastDevices) {
    const bool saved = kozu::scanner::saveDeviceConnectType(vonnCommon::getCfgFilePath(), type, key,
                                                            value, clearLastDevices);
    if (!saved) {
        CLIENT_LOG_ERROR("the connection choice {} was not stored", type.toStdString());
    }
    return saved;
}

// --- Window controls ------------------------------------------------------------------

void formPortChoose::on_btnCacel_clicked() {
    on_btnQuit_clicked();
}

void formPortChoose::on_btnQuit_clicked() {
    if (bBusy) {
        return;
    }
    close();
}

void formPortChoose::onMinimizeClicked() {
    setWindowState(Qt::WindowMinimized);
}

void formPortChoose::onMaximizeClicked() {
    if (windowState() == Qt::WindowMaximized) {
        setWindowState(Qt::WindowNoState);
    } else {
        setWindowState(Qt::WindowMaximized);
    }
}

// A QWidget subclass does not draw its style sheet background by itself; drawing PE_Widget with an
// option taken from this widget does it.
void formPortChoose::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
