#include "formscantest.h"

#include <QKeySequence>
#include <QPushButton>

#include "ui_formScanTest.h"

namespace {

// The verdict's font size in pixels.
constexpr int kVerdictPixelSize = 200;

// The keypad's Enter key (the main keyboard's is Return) presses the button.
// A button's text replaces its shortcut, so it is set after every text.
void useEnterShortcut(QPushButton* button) {
    button->setShortcut(QKeySequence(Qt::Key_Enter));
}

}  // namespace

formScanTest::formScanTest(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui_formScanTest>()) {
    ui->setupUi(this);
    useEnterShortcut(ui->btnTest);
    ui->btnTest->setFixedSize(size());
}

formScanTest::~formScanTest() = default;

void formScanTest::init(int resultFlag) {
    setWindowModality(Qt::WindowModal);
    // Only the close button. A dialog-type window, so that it stays a window
    // of its own and the window manager learns whose it is (transient for
    // its parent's window): a modal verdict behind its owner would leave the
    // owner ignoring every click.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    QFont font = ui->btnTest->font();
    font.setPixelSize(kVerdictPixelSize);
    ui->btnTest->setFont(font);
    if (resultFlag == 0) {
        ui->btnTest->setStyleSheet(QStringLiteral("color:rgb(0,0,255)"));
        ui->btnTest->setText(QStringLiteral("OK"));
    } else {
        ui->btnTest->setStyleSheet(QStringLiteral("color:rgb(255,0,0)"));
        ui->btnTest->setText(QStringLiteral("NG"));
    }
    useEnterShortcut(ui->btnTest);
}

void formScanTest::on_btnTest_clicked() {
    close();
}
