/*
 * Shows the monitor's data in text panes, fed in two ways. A poll thread, started by the
 * constructor, signals changes that are appended to a log, while the buttons enumerate or collect
 * directly in the window's own thread and replace their panes. The destructor has to stop the
 * thread before the form goes away.
 */
#include "fbrelmain.h"

#include <QDebug>
#include <QThread>

#include "brelcoretrd.h"
#include "breljetmem.h"
#include "breltextdump.h"
#include "brelusbprinters.h"
#include "ui_fbrelmain.h"

FbrelMain::FbrelMain(QWidget* parent) : QWidget(parent), ui(new Ui::FbrelMain), coreTrd(nullptr) {
    ui->setupUi(this);  // builds the form and connects the buttons by name
    // Qt can carry a custom argument type across threads only once it is registered, so this
    // precedes the connection and the thread's start.
    registerStateMapType();
    coreTrd = new CbrelCoreTrd(this);
    connect(coreTrd, &CbrelCoreTrd::brelOnChange, this, &FbrelMain::brelWhenOnCoreTrdChange,
            Qt::AutoConnection);
    // Started last, so that the first change signal already finds its slot connected.
    coreTrd->start();
}

FbrelMain::~FbrelMain() {
    // Waking comes first, since otherwise the wait would last until the thread's sleep ran out.
    // The wait must finish before the members go: destroying a QThread that is still running
    // aborts the program.
    CbrelTrd::wakeSleepers();
    coreTrd->wait();
    delete ui;
}

void FbrelMain::on_pushButton_clicked() {
    // Wider than the poll thread's filter: any product of these vendors.
    const QList<CbrelUsbFilter> filters = {
        CbrelUsbFilter(QStringLiteral("2961"), QString()),
        CbrelUsbFilter(QStringLiteral("3664"), QString()),
        CbrelUsbFilter(QStringLiteral("206D"), QString()),
    };
    const QMap<QString, CbrelUsbDevKnInfo> devices = enumUsbPrinters(filters);
    ui->textEdit->setPlainText(mapToText(devices));
    // The queue map uses the same ids as the device map, so entries in the two panes can be
    // matched by key.
    ui->textEdit_2->setPlainText(mapToText(mapPrinterQueues(devices.keys())));

    QString raw;
    QString parsed;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        // A device whose ID cannot be read still gets a line in both panes, with empty text in the
        // raw one.
        const QString deviceId = read1284Id(it.key());
        raw += it.key() + QStringLiteral(" : ") + deviceId + QStringLiteral("\n");
        parsed += it.key() + QStringLiteral(" : ") +
                  toText(parseJetMem(deviceId, kDefaultConsumableKind)) + QStringLiteral("\n");
    }
    ui->textEdit_3->setPlainText(raw);
    ui->textEdit_4->setPlainText(parsed);
}

void FbrelMain::on_pushButton_2_clicked() {
    // Runs in the window's thread, so the window does not respond until the collection returns.
    ui->textEdit_5->setPlainText(mapToText(collectStates()));
}

void FbrelMain::on_pushButton_3_clicked() {
    // Collected once and kept, so that the pane and the debug output show the same text.
    const QString shown = mapToText(collectStates());
    ui->textEdit_5->setPlainText(shown);
    // Every code unit on its own line shows exactly what the dump holds.
    for (const QChar unit : shown) {
        qDebug() << unit;
    }
}

void FbrelMain::brelWhenOnCoreTrdChange(QMap<QString, CbrelState> oldStates,
                                        QMap<QString, CbrelState> newStates) {
    Q_UNUSED(oldStates);
    qDebug() << "main" << QThread::currentThreadId();
    // Appends where the buttons replace, so earlier changes stay visible.
    ui->textEdit_6->append(mapToText(newStates));
}
