#pragma once

// The scan self-test's result window: one large button that shows the
// verdict, "OK" in blue for a clean page and "NG" in red for a faulty one.
// A click on it or the keypad's Enter key closes the window.

#include <QWidget>

#include <memory>

class Ui_formScanTest;

class formScanTest : public QWidget {
    Q_OBJECT

public:
    explicit formScanTest(QWidget* parent = nullptr);
    ~formScanTest() override;
    formScanTest(const formScanTest&) = delete;
    formScanTest& operator=(const formScanTest&) = delete;

    // Prepares the window for one result: 0 a clean page, any other value a
    // faulty one. The window becomes a dialog modal to the window it belongs
    // to (its parent's).
    void init(int resultFlag);

private slots:
    void on_btnTest_clicked();

private:
    std::unique_ptr<Ui_formScanTest> ui;
};
