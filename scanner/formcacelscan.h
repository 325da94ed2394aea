#pragma once

// The cancel dialog: a plain window with a waiting text, shown while the
// main window's cancel of a scan runs. One instance serves the whole
// process; closing it hides it. It has no buttons.

#include <QString>
#include <QWidget>

#include <memory>

class Ui_formCacelScan;

class formCacelScan : public QWidget {
    Q_OBJECT

public:
    // The process-wide dialog, made without parent by the first call.
    static formCacelScan* getInstance();

    ~formCacelScan() override;
    formCacelScan(const formCacelScan&) = delete;
    formCacelScan& operator=(const formCacelScan&) = delete;

    // The style sheet of a file, as the small dialogs take it; a file that
    // cannot be opened changes nothing.
    void loadStyle(QString const& path);

private:
    formCacelScan();
    void initLanguageShow();

    std::unique_ptr<Ui_formCacelScan> ui;
};
