#pragma once

// The continue dialog of a continuous platen series: after each page it asks
// whether another page follows and sends the answer ("scanContinue" or
// "scanEnd"). One instance serves the whole process; closing it hides it.

#include <QString>
#include <QWidget>

#include <memory>

class Ui_formScanContiue;

class formScanContiue : public QWidget {
    Q_OBJECT

public:
    // The process-wide dialog, made without parent by the first call.
    static formScanContiue* getInstance();

    explicit formScanContiue(QWidget* parent = nullptr);
    ~formScanContiue() override;
    formScanContiue(const formScanContiue&) = delete;
    formScanContiue& operator=(const formScanContiue&) = delete;

    // Takes the style sheet of a file: its words joined by line breaks; the
    // seven characters from index 20 name the window's palette colour. A file
    // that cannot be opened changes nothing.
    void loadStyle(QString const& path);

signals:
    void sendUiChooseResult(QString str);

private slots:
    void on_btnScanYes_clicked();
    void on_btnScanNo_clicked();

private:
    void initLanguageShow();

    std::unique_ptr<Ui_formScanContiue> ui;
};
