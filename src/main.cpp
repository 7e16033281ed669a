#include "app/PlaceholderWindow.h"
#include "common/Guard.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavix"));
    int rc = 1;
    Guard::setReporter(
        [](const QString &message) { QMessageBox::critical(nullptr, QStringLiteral("Tavix"), message); });
    Guard::run([&] {
        PlaceholderWindow window;
        window.show();
        rc = QApplication::exec();
    });
    return rc;
}
