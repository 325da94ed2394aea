// The device list on the offscreen platform: filling the table, the choice
// and quitting as the owner sees them, the address control in its row, the
// re-read of the discovery settings, the skins, the texts per language, the
// screen scaling and the frame's limits.
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

#include "common/vonncommon.h"
#include "customControl/ipaddress.h"
#include "discoveryboxes.h"
#include "discoverywindows.h"
#include "kozuscanconst.h"
#include "listdevice.h"
#include "listdevicecells.h"

namespace {

// Entries have three fields separated by ';': type, name and address. This name has three dotted
// parts, and its cell shows the middle one, RLU-GJ8; the two-part name of kNetB gives its first
// part, Norvale.
const QString kNetA = QStringLiteral("net;Norvale.RLU-GJ8.A1;192.168.1.20");
const QString kNetB = QStringLiteral("net;Norvale.RHA-V958;192.168.1.21");
// The part after '&', 0275, is the key looked up in the map of USB ids.
const QString kUsb = QStringLiteral("linuxUsbKozu;linuxUsbKozu;206D&0275");
// A type the list does not know: the entry is remembered and can be chosen, but its cell gets no
// text.
const QString kOther = QStringLiteral("usbPrinter;printer;lp0");

using kozutest::child;
using kozutest::mouse;
using kozutest::setStore;

QStandardItemModel* modelOf(listDevice* list) {
    return qobject_cast<QStandardItemModel*>(child<QTableView>(list, "tableView")->model());
}

// A row without an item also gives an empty string, so an empty result does not prove that the row
// exists; the filling test checks rowCount() as well.
QString cell(listDevice* list, int row) {
    return modelOf(list)->index(row, 0).data().toString();
}

// Does both things a real click does, moving the current cell and emitting clicked(), without
// needing the row's position on the screen. Both matter: the list notes the clicked row, while the
// text sent with a choice comes from the current cell.
void clickRow(listDevice* list, int row) {
    auto* table = child<QTableView>(list, "tableView");
    const QModelIndex index = table->model()->index(row, 0);
    table->setCurrentIndex(index);
    emit table->clicked(index);
}

}  // namespace

// QtTest runs the slots in the order they are declared. They share the process's one IPAddress
// control, which two of the cases delete, so a later list has to work with a newly made one.
class ListDeviceTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each case. Cases that need another language or skin call setStore() again before
    // they build their list.
    void init() { setStore(QStringLiteral("chinese"), 0); }

    void fillsOneRowPerDistinctEntry();
    void unreadableEntryStopsTheFilling();
    void choiceReachesTheOwner();
    void choiceOnAnEmptyTableWarns();
    void choiceAfterClearingDoesNothing();
    void staleChosenRowIsBoundsChecked();
    void quitAndCloseReachTheOwnerOnce();
    void addressControlSitsBeforeTheButtonAndOutlivesTheList();
    void rereadsTheDiscoverySettings();
    void skins();
    void plainLookStylesTheTable();
    void textsPerLanguage();
    void scalesWithTheScreen();
    void frameKeepsItsMinimumAndTitleRestores();
};

void ListDeviceTest::fillsOneRowPerDistinctEntry() {
    listDevice list;
    // Six entries shrink to four, each kept where it first appeared, so the rows below follow the
    // order kNetA, kOther, kUsb, kNetB.
    QVector<QString> devices{kNetA, kNetA, kOther, kUsb, kNetB, kUsb};
    const QMap<QString, QString> ids{{"0275", "RHA-V6585"}};
    QVERIFY(list.getDevicesToShow(devices, ids));

    // The caller's list loses its duplicates too.
    const QVector<QString> distinct{kNetA, kOther, kUsb, kNetB};
    QCOMPARE(devices, distinct);
    QCOMPARE(list.shownDevices(), distinct);
    QCOMPARE(modelOf(&list)->rowCount(), 4);
    QCOMPARE(cell(&list, 0), QStringLiteral("RLU-GJ8 192.168.1.20"));
    QCOMPARE(cell(&list, 1), QString());  // the unknown type leaves its row empty
    QCOMPARE(cell(&list, 2), QStringLiteral("linuxUsbKozu RHA-V6585"));
    QCOMPARE(cell(&list, 3), QStringLiteral("Norvale 192.168.1.21"));
    // Filling makes the first row current; choiceReachesTheOwner() depends on this when it chooses
    // without a click.
    QCOMPARE(child<QTableView>(&list, "tableView")->currentIndex().row(), 0);
    QVERIFY(child<QPushButton>(&list, "btnChoose")->isDefault());

    // A second filling replaces the rows.
    QVector<QString> one{kNetB};
    QVERIFY(list.getDevicesToShow(one, {}));
    QCOMPARE(modelOf(&list)->rowCount(), 1);
    QCOMPARE(list.shownDevices(), one);
}

// The second entry has two fields instead of three. The row written before it stays in the table,
// kNetB is not reached, and the remembered list stays empty, so the visible row has no entry
// behind it.
void ListDeviceTest::unreadableEntryStopsTheFilling() {
    listDevice list;
    QVector<QString> devices{kNetA, QStringLiteral("net;two-fields"), kNetB};
    QVERIFY(!list.getDevicesToShow(devices, {}));
    QCOMPARE(modelOf(&list)->rowCount(), 1);
    QCOMPARE(cell(&list, 0), QStringLiteral("RLU-GJ8 192.168.1.20"));
    QVERIFY(list.shownDevices().isEmpty());

    // Nothing can be chosen from it.
    QSignalSpy chosen(&list, &listDevice::sendSelectDevice);
    QTest::mouseClick(child<QPushButton>(&list, "btnChoose"), Qt::LeftButton);
    QCOMPARE(chosen.count(), 0);
}

// A choice sends two values: the remembered entry of the chosen row and the text of the current
// cell. It also hides the list, which is why the test shows it again before the next round. The
// spy is not cleared, so at(0), at(1) and at(2) are the three choices in turn.
void ListDeviceTest::choiceReachesTheOwner() {
    listDevice list;
    QVector<QString> devices{kNetA, kOther, kNetB};
    QVERIFY(list.getDevicesToShow(devices, {}));
    list.show();
    QSignalSpy chosen(&list, &listDevice::sendSelectDevice);
    QSignalSpy quit(&list, &listDevice::closeUi);

    // Without a click: the first entry, with the current cell's text.
    QTest::mouseClick(child<QPushButton>(&list, "btnChoose"), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), kNetA);
    QCOMPARE(chosen.at(0).at(1).toString(), QStringLiteral("RLU-GJ8 192.168.1.20"));
    QVERIFY(!list.isVisible());

    // After a click: the clicked entry, also the one without a cell.
    list.show();
    clickRow(&list, 2);
    QTest::mouseClick(child<QPushButton>(&list, "btnChoose"), Qt::LeftButton);
    QCOMPARE(chosen.at(1).at(0).toString(), kNetB);
    QCOMPARE(chosen.at(1).at(1).toString(), QStringLiteral("Norvale 192.168.1.21"));
    clickRow(&list, 1);
    QTest::mouseClick(child<QPushButton>(&list, "btnChoose"), Qt::LeftButton);
    QCOMPARE(chosen.at(2).at(0).toString(), kOther);
    // Row 1 has no item, so the text is empty, but the entry is still sent.
    QCOMPARE(chosen.at(2).at(1).toString(), QString());
    // A choice is not a quit.
    QCOMPARE(quit.count(), 0);
}

// Needs English because the box is compared with literal texts. An empty list is a successful
// filling; the warning comes only when the user tries to choose.
void ListDeviceTest::choiceOnAnEmptyTableWarns() {
    setStore(QStringLiteral("english"), 0);
    listDevice list;
    QVector<QString> none;
    QVERIFY(list.getDevicesToShow(none, {}));
    QSignalSpy chosen(&list, &listDevice::sendSelectDevice);
    kozutest::DiscoveryBoxes boxes;
    QTest::mouseClick(child<QPushButton>(&list, "btnChoose"), Qt::LeftButton);
    QCOMPARE(boxes.titles, QStringList{QStringLiteral("warn")});
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("please manual add net device")});
    QCOMPARE(chosen.count(), 0);
}

// Unlike an empty filling, a cleared table still has remembered entries behind it. Choosing then
// sends nothing and shows no warning, even though row 1 was clicked before the clearing.
void ListDeviceTest::choiceAfterClearingDoesNothing() {
    listDevice list;
    QVector<QString> devices{kNetA, kNetB};
    QVERIFY(list.getDevicesToShow(devices, {}));
    clickRow(&list, 1);
    // Created before the clearing, so the last check covers both button clicks.
    kozutest::DiscoveryBoxes boxes;
    QTest::mouseClick(child<QPushButton>(&list, "btnClearDevice"), Qt::LeftButton);
    QCOMPARE(modelOf(&list)->rowCount(), 0);
    QCOMPARE(modelOf(&list)->columnCount(), 1);
    QCOMPARE(list.shownDevices().size(), 2);  // the remembered list stays

    QSignalSpy chosen(&list, &listDevice::sendSelectDevice);
    QTest::mouseClick(child<QPushButton>(&list, "btnChoose"), Qt::LeftButton);
    QCOMPARE(chosen.count(), 0);
    QVERIFY(boxes.texts.isEmpty());
}

void ListDeviceTest::staleChosenRowIsBoundsChecked() {
    listDevice list;
    QVector<QString> devices{kNetA, kNetB};
    QVERIFY(list.getDevicesToShow(devices, {}));
    QStandardItemModel* model = modelOf(&list);
    QSignalSpy chosen(&list, &listDevice::sendSelectDevice);

    // A click, the rows cleared, and a row put back (as adding an address by
    // hand does): the current row is gone, the click still counts.
    clickRow(&list, 1);
    list.clearDevicesShow();
    // Setting an item in row 2 makes the model grow to three rows, with rows 0 and 1 empty, while
    // only two entries are remembered.
    model->setItem(2, 0, new QStandardItem(QStringLiteral("XXX 10.0.0.9")));
    QCOMPARE(child<QTableView>(&list, "tableView")->currentIndex().row(), -1);
    QTest::mouseClick(child<QPushButton>(&list, "btnChoose"), Qt::LeftButton);
    QCOMPARE(chosen.count(), 0);

    // A clicked row beyond the remembered list.
    clickRow(&list, 2);
    QTest::mouseClick(child<QPushButton>(&list, "btnChoose"), Qt::LeftButton);
    QCOMPARE(chosen.count(), 0);

    // A row that has its entry is chosen as ever.
    clickRow(&list, 1);
    QTest::mouseClick(child<QPushButton>(&list, "btnChoose"), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), kNetB);
}

// Each way of leaving the list must emit closeUi exactly once, whether it starts at the quit
// button or as a close from outside.
void ListDeviceTest::quitAndCloseReachTheOwnerOnce() {
    listDevice list;
    QSignalSpy quit(&list, &listDevice::closeUi);
    list.show();
    QTest::mouseClick(child<QPushButton>(&list, "btnQuit"), Qt::LeftButton);
    QCOMPARE(quit.count(), 1);
    QVERIFY(!list.isVisible());

    // Closed by the window system, without a choice.
    list.show();
    QVERIFY(list.close());
    QCOMPARE(quit.count(), 2);

    // Hidden by a choice: a later close tells nothing.
    QVector<QString> devices{kNetA};
    QVERIFY(list.getDevicesToShow(devices, {}));
    list.show();
    QTest::mouseClick(child<QPushButton>(&list, "btnChoose"), Qt::LeftButton);
    // QWidget::close() sends a close event even to a hidden widget, so the list must not report
    // every such event as a quit.
    list.close();
    QCOMPARE(quit.count(), 2);
}

// A widget deletes its children when it is destroyed, so the list has to release the shared
// control first. The QPointer turns null if the control is deleted after all, which makes this
// visible without touching a dangling pointer.
void ListDeviceTest::addressControlSitsBeforeTheButtonAndOutlivesTheList() {
    QPointer<IPAddress> control;
    {
        listDevice list;
        control = IPAddress::getInstance();
        auto* row = child<QHBoxLayout>(&list, "horizontalLayout_3");
        // The row holds the control, a spacer and the button, in this order.
        QCOMPARE(row->count(), 3);
        QCOMPARE(row->itemAt(0)->widget(), control.data());
        QVERIFY(row->itemAt(1)->spacerItem() != nullptr);
        QCOMPARE(row->itemAt(2)->widget(), child<QWidget>(&list, "btnNewIp"));
        QCOMPARE(control->sizePolicy().horizontalStretch(), 1);
        QCOMPARE(child<QWidget>(&list, "btnNewIp")->sizePolicy().verticalStretch(), 1);
        QVERIFY(list.isAncestorOf(control));
    }
    // The list is gone; the process's control is not, and it is free again.
    QVERIFY(!control.isNull());
    QCOMPARE(control->parent(), nullptr);
    QCOMPARE(IPAddress::getInstance(), control.data());
    {
        // A second list must be able to take over the control that the first one released.
        listDevice again;
        QVERIFY(again.isAncestorOf(control));
    }
    // Leaves no control behind for the next case; getInstance() has to make a new one when a later
    // list asks for it.
    delete control.data();
    QVERIFY(control.isNull());
}

void ListDeviceTest::rereadsTheDiscoverySettings() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(kozuScanConfig);
    // Replaces the whole file, and the QFile closes at the end of the lambda, so the text is on
    // disk before the next initFindDevice(). A failing QVERIFY returns from the lambda only, not
    // from the test.
    auto write = [&](const QByteArray& text) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    vonnCommon::setCfgFilePath(path);
    listDevice list;

    QVERIFY(!list.initFindDevice());  // no file

    // Items are separated by '%'. The trailing one in "a%b%" yields a third, empty request, while
    // in the ids "0275&2" becomes the pair 0275 and 2.
    write(
        "[BroadCast]\nQueryRequest=a%b%\nQueryReponsePre=x\nQueryRequest2=y\n"
        "[LinuxUsb]\nVid=206D\np1=0275&2%0277%\np2=0275&4%\n");
    QVERIFY(list.initFindDevice());
    QCOMPARE(list.queryRequests(), (QStringList{"a", "b", ""}));
    QCOMPARE(list.queryResponse(), QStringLiteral("x"));
    QCOMPARE(list.usbVid(), QStringLiteral("206D"));
    // The item without '&' is skipped; the later 0275 wins.
    const QMap<QString, QString> ids{{"0275", "4"}};
    QCOMPARE(list.usbIdMap(), ids);

    // The broadcast section is incomplete here. The read fails and the map is empty, so the ids of
    // the previous read do not survive.
    write("[BroadCast]\nQueryRequest=a\n[LinuxUsb]\nVid=206D\np=0275&M%\n");
    QVERIFY(!list.initFindDevice());
    QVERIFY(list.usbIdMap().isEmpty());

    // Now the Vid is missing. The read fails as well, but the ids have already been taken over:
    // "0275&M" gives M for 0275.
    write("[BroadCast]\nQueryRequest=a\nR=r\n[LinuxUsb]\np=0275&M%\n");
    QVERIFY(!list.initFindDevice());
    QCOMPARE(list.usbIdMap().value("0275"), QStringLiteral("M"));
}

// Each round sets the skin before building the list and looks for a picture path that belongs to
// that skin. The close button's hover rule is expected for skins 0 and 1 only, the blue address
// text for skin 0 only.
void ListDeviceTest::skins() {
    const struct {
        int skin;
        const char* picture;
        bool titleHover;
    } cases[] = {{0, ":/ui/blue/scanner.png", true},
                 {1, ":/ui/red/new/listDeviceUi.png", true},
                 {2, ":/ui/red/scanner.png", false}};
    for (const auto& c : cases) {
        setStore(QStringLiteral("chinese"), c.skin);
        listDevice list;
        const QString sheet = list.styleSheet();
        QVERIFY2(sheet.contains(QLatin1String(c.picture)), c.picture);
        QCOMPARE(sheet.contains(QStringLiteral("#btnQuit:hover")), c.titleHover);
        // The inner widget has no sheet of its own; the skin is set on the list itself.
        QCOMPARE(child(&list, "wi")->styleSheet(), QString());
        auto* frame = IPAddress::getInstance()->findChild<QWidget*>(QStringLiteral("frameIP"));
        QCOMPARE(frame->styleSheet().contains(QStringLiteral("color:blue")), c.skin == 0);
        // Makes the next round style a new control, so nothing is left over from this skin. The
        // list is still its parent, but a deleted QObject removes itself from its parent's
        // children, so it is not deleted twice.
        delete IPAddress::getInstance();
    }
}

// With "No" as the third value of the store, the table carries its own style sheet.
void ListDeviceTest::plainLookStylesTheTable() {
    setStore(QStringLiteral("chinese"), 1, QStringLiteral("No"));
    listDevice list;
    QVERIFY(child(&list, "tableView")
                ->styleSheet()
                .contains(QStringLiteral("border:2px solid rgb(142, 169, 219)")));
}

// Title, window title and message have to change together. A language word that does not match
// exactly, such as "English" with a capital, falls back to Chinese.
void ListDeviceTest::textsPerLanguage() {
    const struct {
        const char* language;
        const char* title;
        const char* tooMany;
    } cases[] = {
        {"english", "Device list", "device too much"},
        {"russian", "Список устройств", "Слишком много оборудования"},
        {"chinese", "设备列表", "设备太多"},
        {"English", "设备列表", "设备太多"},  // exact words only
    };
    for (const auto& c : cases) {
        setStore(QString::fromUtf8(c.language), 0);
        listDevice list;
        QCOMPARE(child<QLabel>(&list, "laTitleTxt")->text(), QString::fromUtf8(c.title));
        QCOMPARE(list.windowTitle(), QString::fromUtf8(c.title));
        QCOMPARE(list.languageTexts().strTooMany, QString::fromUtf8(c.tooMany));
        QCOMPARE(child<QLabel>(&list, "laVersion")->text(),
                 QStringLiteral("Scanner version:") + strVersion);
    }
    // The translator was only installed for the retranslation.
    QCOMPARE(QCoreApplication::translate("listDevice", "设备列表"), QStringLiteral("设备列表"));
}

void ListDeviceTest::scalesWithTheScreen() {
    listDevice list;
    const double rate =
        kozu::scanner::listDeviceDpiRate(QApplication::primaryScreen()->logicalDotsPerInch());
    // The scaled sizes are cut off, not rounded: a rate of 1.25 would give 685 x 902, although 722
    // * 1.25 is 902.5.
    QCOMPARE(list.size(), QSize(static_cast<int>(548 * rate), static_cast<int>(722 * rate)));
    QCOMPARE(list.clientOptions(), QStringList{vonnCommon::getLogUseSysPath() ? "yes" : "no"});
}

void ListDeviceTest::frameKeepsItsMinimumAndTitleRestores() {
    listDevice list;
    list.setGeometry(100, 100, 400, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Read after the window is exposed, because the window system may still adjust the geometry
    // while showing it.
    const QRect before = list.geometry();

    // A drag from the bottom right corner that would leave 150 x 250 pixels.
    const QPoint corner(list.width() - 2, list.height() - 2);
    mouse(&list, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    // In a move event no button changes, so the button is NoButton while the held left button
    // appears among the pressed ones.
    mouse(&list, QEvent::MouseMove, corner - QPoint(250, 250), Qt::NoButton, Qt::LeftButton);
    mouse(&list, QEvent::MouseButtonRelease, corner - QPoint(250, 250), Qt::LeftButton,
          Qt::NoButton);
    // A drag below the minimum is ignored as a whole; the frame is not shrunk to the minimum size.
    QCOMPARE(list.geometry(), before);

    QTest::mouseClick(child<QPushButton>(&list, "btnMax"), Qt::LeftButton);
    QCOMPARE(list.windowState(), Qt::WindowMaximized);
    // Taken after maximizing, since the title bar's width changes with the window.
    const QRect title = child(&list, "wiTitle")->geometry();
    const QPoint inTitle(title.center().x(), title.top() + 12);
    // Qt delivers a double click as press, release, double click, release; the second press
    // arrives as the double click event. The list has to return to its normal state after the
    // whole sequence, not be moved or maximized again by one of its parts.
    mouse(&list, QEvent::MouseButtonPress, inTitle, Qt::LeftButton, Qt::LeftButton);
    mouse(&list, QEvent::MouseButtonRelease, inTitle, Qt::LeftButton, Qt::NoButton);
    mouse(&list, QEvent::MouseButtonDblClick, inTitle, Qt::LeftButton, Qt::LeftButton);
    mouse(&list, QEvent::MouseButtonRelease, inTitle, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(list.windowState(), Qt::WindowNoState);
}

// Supplies main() and the QApplication that the widgets need before any of them is built.
QTEST_MAIN(ListDeviceTest)
#include "listdevice_test.moc"
