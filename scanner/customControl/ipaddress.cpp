/*
 * Runs an IPv4 entry control built from four line edits with dots between them. An address comes
 * in as a whole through setIP, which checks it, normalises it and fills the fields, or digit by
 * digit from the keyboard, where a validator limits each field. Either way a changed field reaches
 * textChanged, which rebuilds ip from the four fields, so ip may hold an unfinished address such
 * as "10..." during typing. An event filter sees the key presses before the fields do and moves
 * the focus between neighbours.
 */
#include "customControl/ipaddress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Border and background start with the same colour, so the frame line does not stand out until one
// of them differs.
const QString kDefaultColor = QStringLiteral("#FFFFFF");
const QString kBlueSkinTextColor = QStringLiteral("rgb(29, 137, 239)");
constexpr int kDefaultRadius = 3;

constexpr int kHintWidth = 250;
constexpr int kHintHeight = 20;
constexpr int kMinimumHintWidth = 30;
constexpr int kMinimumHintHeight = 10;

// A field that holds three digits is complete when its value is in this range.
constexpr int kThreeDigitLow = 100;
constexpr int kThreeDigitHigh = 255;
constexpr int kFieldCount = 4;

// The QPointer turns null when the widget is destroyed, for instance by a window that holds it.
// getInstance then builds a new control instead of returning a dangling pointer.
QPointer<IPAddress>& instanceSlot() {
    static QPointer<IPAddress> instance;
    return instance;
}

// The frame's style sheet: its border, the dots and the four fields.
QString frameSheet(const QString& border, const QString& background, const QString& dotColor,
                   const QString& textColor, int radius) {
    // Each piece has its placeholders filled before the pieces are joined, so the numbering starts
    // again at %1 in each. The selectors frameIP, txtIP1 and txtIP4 must match the object names
    // set in the constructor; the outer fields repeat the frame's radius so that their corners do
    // not cover it.
    return QStringLiteral("QFrame#frameIP{border:1px solid %1;border-radius:%2px;}")
               .arg(border)
               .arg(radius) +
           QStringLiteral("QLabel{min-width:13px;min-height:30px;background-color:%1;color:%2}")
               .arg(background, dotColor) +
           QStringLiteral("QLineEdit{background-color:%1;border:none;color:%2}")
               .arg(background, textColor) +
           QStringLiteral(
               "QLineEdit#txtIP1{border-top-left-radius:%1px;border-bottom-left-radius:%1px;}")
               .arg(radius) +
           QStringLiteral(
               "QLineEdit#txtIP4{border-top-right-radius:%1px;border-bottom-right-radius:%1px;}")
               .arg(radius);
}

}  // namespace

// The first two alternatives together cover 200 to 255, the third 0 to 199. "256" is refused and
// "05" is allowed, but a three-digit "010" cannot be typed.
const QString IPAddress::kFieldPattern = QStringLiteral("(2[0-5]{2}|2[0-4][0-9]|1?[0-9]{1,2})");
// Wider than the field pattern in one point: a part may be written "010" or "001". setIP relies on
// normalisedAddress to shorten such parts before they reach the fields.
const QString IPAddress::kAddressPattern =
    QStringLiteral(R"(((2[0-4]\d|25[0-5]|[01]?\d\d?)\.){3}(2[0-4]\d|25[0-5]|[01]?\d\d?))");

IPAddress* IPAddress::getInstance() {
    QPointer<IPAddress>& instance = instanceSlot();
    if (instance.isNull()) {
        instance = new IPAddress(nullptr);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            // Deleting it also takes it out of a window that still holds it,
            // so that window cannot delete it a second time.
            QObject::connect(app, &QCoreApplication::aboutToQuit, instance.data(),
                             &QObject::deleteLater);
        }
    }
    return instance.data();
}

IPAddress::IPAddress(QWidget* parent)
    : QWidget(parent),
      bgColor(kDefaultColor),
      borderColor(kDefaultColor),
      borderRadius(kDefaultRadius) {
    frameIP = new QFrame(this);
    frameIP->setObjectName(QStringLiteral("frameIP"));

    labDot1 = new QLabel(frameIP);
    labDot2 = new QLabel(frameIP);
    labDot3 = new QLabel(frameIP);
    for (QLabel* dot : {labDot1, labDot2, labDot3}) {
        dot->setAlignment(Qt::AlignCenter);
        dot->setText(QStringLiteral("."));
    }

    txtIP1 = new QLineEdit(frameIP);
    txtIP2 = new QLineEdit(frameIP);
    txtIP3 = new QLineEdit(frameIP);
    txtIP4 = new QLineEdit(frameIP);
    int number = 1;
    // One validator serves the four fields; the control owns it.
    auto* validator = new QRegularExpressionValidator(QRegularExpression(kFieldPattern), this);
    for (QLineEdit* field : {txtIP1, txtIP2, txtIP3, txtIP4}) {
        field->setObjectName(QStringLiteral("txtIP%1").arg(number++));
        field->setAlignment(Qt::AlignCenter);
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // textChanged is also emitted for setText and clear, not just for typing, so ip follows
        // changes made by the program as well.
        connect(field, &QLineEdit::textChanged, this, &IPAddress::textChanged);
        field->setValidator(validator);
    }

    // focusNextPrevChild walks this chain. textChanged and eventFilter count on it to reach the
    // neighbouring field, so it must follow the order on screen.
    QWidget::setTabOrder(txtIP1, txtIP2);
    QWidget::setTabOrder(txtIP2, txtIP3);
    QWidget::setTabOrder(txtIP3, txtIP4);
    QWidget::setTabOrder(txtIP4, txtIP1);

    for (QLineEdit* field : {txtIP1, txtIP2, txtIP3, txtIP4}) {
        field->installEventFilter(this);
    }

    // The sheet is built once the object names are set, since its selectors refer to them.
    frameIP->setStyleSheet(frameSheet(borderColor, bgColor, QStringLiteral("red"),
                                      QStringLiteral("red"), borderRadius));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(frameIP);

    auto* row = new QHBoxLayout(frameIP);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(txtIP1);
    row->addWidget(labDot1);
    row->addWidget(txtIP2);
    row->addWidget(labDot2);
    row->addWidget(txtIP3);
    row->addWidget(labDot3);
    row->addWidget(txtIP4);
}

IPAddress::~IPAddress() = default;

// Returns what the fields hold at the moment, which may be incomplete. A caller that needs a full
// address can test it with isAddress.
QString IPAddress::getIP() const {
    return ip;
}

void IPAddress::setQss() {
    bgColor = kDefaultColor;
    borderColor = kBlueSkinTextColor;
    // The background colour is passed for the border as well, so the frame line blends in. The
    // blue kept in borderColor colours the digits.
    frameIP->setStyleSheet(
        frameSheet(bgColor, bgColor, QStringLiteral("blue"), borderColor, borderRadius));
}

QSize IPAddress::sizeHint() const {
    return QSize(kHintWidth, kHintHeight);
}

QSize IPAddress::minimumSizeHint() const {
    return QSize(kMinimumHintWidth, kMinimumHintHeight);
}

bool IPAddress::isAddress(const QString& text) {
    // Anchoring makes the pattern cover the whole text; without it "1.2.3.4.5" would pass because
    // of the address inside it. The static object is compiled once.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(kAddressPattern));
    return pattern.match(text).hasMatch();
}

// Does not check ranges or the number of parts, so it can also serve half-filled fields.
QString IPAddress::normalisedAddress(const QString& text) {
    QStringList parts = text.split(QLatin1Char('.'));
    for (QString& part : parts) {
        bool ok = false;
        // Base 10 is given so that "010" is read as ten. An empty part fails to convert and is
        // left as it is.
        const uint number = part.toUInt(&ok, 10);
        if (ok) {
            part = QString::number(number);
        }
    }
    return parts.join(QLatin1Char('.'));
}

void IPAddress::setIP(const QString& address) {
    if (!isAddress(address)) {
        return;
    }
    const QString normalised = normalisedAddress(address);
    if (normalised == ip) {
        return;
    }
    // The setText calls below run textChanged, which rebuilds ip from a mix of new and old fields.
    // After the fourth call ip equals the normalised address again. The parts come from a local
    // copy, so these steps do not disturb them.
    ip = normalised;
    const QStringList parts = normalised.split(QLatin1Char('.'));
    txtIP1->setText(parts.at(0));
    txtIP2->setText(parts.at(1));
    txtIP3->setText(parts.at(2));
    txtIP4->setText(parts.at(3));
}

// Clearing filled fields runs textChanged and leaves ip as "...", not as an empty string. The old
// address can then be set again, since setIP no longer finds it equal to ip.
void IPAddress::clear() {
    txtIP1->clear();
    txtIP2->clear();
    txtIP3->clear();
    txtIP4->clear();
    txtIP1->setFocus(Qt::OtherFocusReason);
}

void IPAddress::setBgColor(const QString& color) {
    if (bgColor != color) {
        bgColor = color;
    }
}

void IPAddress::setBorderColor(const QString& color) {
    if (borderColor != color) {
        borderColor = color;
    }
}

// The radius is only stored here; the frame takes it over when setQss next builds the style sheet.
void IPAddress::setBorderRadius(int radius) {
    if (borderRadius != radius) {
        borderRadius = radius;
    }
}

// The three dots are there whatever the fields hold: "192", "168", an empty field and "05" give
// "192.168..5".
QString IPAddress::joinedFields() const {
    return normalisedAddress(
        QStringLiteral("%1.%2.%3.%4")
            .arg(txtIP1->text(), txtIP2->text(), txtIP3->text(), txtIP4->text()));
}

int IPAddress::fieldIndex(const QObject* object) const {
    if (object == txtIP1) {
        return 0;
    }
    if (object == txtIP2) {
        return 1;
    }
    if (object == txtIP3) {
        return 2;
    }
    if (object == txtIP4) {
        return 3;
    }
    return -1;
}

void IPAddress::textChanged(const QString& text) {
    // Moves on once no further digit can follow. "25" waits because "250" is still possible, while
    // "192" completes the field.
    if (text.size() == 3) {
        const int value = text.toInt();
        if (value >= kThreeDigitLow && value <= kThreeDigitHigh) {
            focusNextPrevChild(true);
        }
    }
    ip = joinedFields();
}

bool IPAddress::eventFilter(QObject* watched, QEvent* event) {
    const int index = fieldIndex(watched);
    if (index >= 0 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* field = static_cast<QLineEdit*>(watched);
        const bool first = index == 0;
        const bool last = index == kFieldCount - 1;
        // The dot acts as a key for moving. The validator allows digits alone, so the character
        // itself does not enter the field.
        if (key->text() == QLatin1String(".")) {
            focusNextPrevChild(!last);
        } else {
            switch (key->key()) {
                case Qt::Key_Left:
                    if (!first) {
                        focusNextPrevChild(false);
                    }
                    break;
                case Qt::Key_Right:
                    // In a field with two or more digits the right arrow is left to the line edit,
                    // which moves its cursor.
                    if (!last && field->text().size() <= 1) {
                        focusNextPrevChild(true);
                    }
                    break;
                case Qt::Key_Backspace:
                    // The filter runs before the field changes its text. A size of 1 means that
                    // this press deletes the last digit, and the focus steps back at the same
                    // moment.
                    if (!first && field->text().size() <= 1) {
                        focusNextPrevChild(false);
                    }
                    break;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    // Enter takes over the address when the four fields are filled. Otherwise a
                    // modal box appears and ip keeps its value.
                    if (!txtIP1->text().isEmpty() && !txtIP2->text().isEmpty() &&
                        !txtIP3->text().isEmpty() && !txtIP4->text().isEmpty()) {
                        ip = joinedFields();
                    } else {
                        QMessageBox::warning(this, QStringLiteral("提示"),
                                             QStringLiteral("ip 地址不合法"), QMessageBox::Ok);
                    }
                    break;
                default:
                    break;
            }
        }
    }
    // The base class does not swallow the event, so the key still reaches the field it was pressed
    // in, even after the focus has moved.
    return QWidget::eventFilter(watched, event);
}
