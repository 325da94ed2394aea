#include "convertwarning.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "boxowner.h"

namespace kozu::scanner {
namespace {

// The texts keep the translation context of the converter they speak for.
constexpr const char* kContext = "tiffCovert";

}  // namespace

void showCannotOpenFileBox(const QString& path) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate(kContext, "write File"),
                    QCoreApplication::translate(kContext, "Cannot open file:\n%1").arg(path),
                    QMessageBox::Ok, boxOwner());
    box.exec();
}

}  // namespace kozu::scanner
