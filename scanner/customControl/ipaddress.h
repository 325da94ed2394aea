#pragma once

// A control for typing an IPv4 address: four numeric fields separated by
// dots. One instance exists per process (getInstance); the device list places
// it into its window.
//
// The address the control holds (`ip`) is written in plain decimal: a field
// typed with a leading zero ("05") counts as its number ("5"), so the address
// never carries a leading zero that other programs might read as octal.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

class QFrame;

class IPAddress : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString ip READ getIP WRITE setIP)

public:
    // The process's instance, created without a parent on the first call. It
    // is destroyed once: with the window that holds it when the application
    // ends, or alone when it has no parent then.
    static IPAddress* getInstance();

    explicit IPAddress(QWidget* parent = nullptr);
    ~IPAddress() override;

    QString getIP() const;

    // Gives the control the blue skin's look.
    void setQss();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Field pattern and whole-address pattern.
    static const QString kFieldPattern;
    static const QString kAddressPattern;
    // Whether a text is an IPv4 address by the address pattern.
    static bool isAddress(const QString& text);
    // The address with every part written in plain decimal ("010" becomes
    // "10"); empty parts stay empty.
    static QString normalisedAddress(const QString& text);

public slots:
    void setIP(const QString& ip);
    void clear();
    void setBgColor(const QString& bgColor);
    void setBorderColor(const QString& borderColor);
    void setBorderRadius(int borderRadius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void textChanged(const QString& text);

private:
    QString joinedFields() const;
    // Position of a field (0 to 3), -1 for anything else.
    int fieldIndex(const QObject* object) const;

    QFrame* frameIP = nullptr;
    QLabel* labDot1 = nullptr;
    QLabel* labDot2 = nullptr;
    QLabel* labDot3 = nullptr;
    QLineEdit* txtIP1 = nullptr;
    QLineEdit* txtIP2 = nullptr;
    QLineEdit* txtIP3 = nullptr;
    QLineEdit* txtIP4 = nullptr;

    QString ip;
    QString bgColor;
    QString borderColor;
    int borderRadius = 0;
};
