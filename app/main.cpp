#include "framework.h"
#include "main_window.h"
#include "scheme_handler.h"

#include <QIcon>
#include <QLocale>

int main(int argc, char **argv)
{
    gc::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    gc::Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    gc::installFrenchTranslations(app);
    app.setApplicationName(QString::fromLatin1(gc::kApplicationTitle));
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/geocollecteur.svg")));
    app.setQuitOnLastWindowClosed(false);

    int status = 0;
    gc::runHandler([&] {
        gc::MainWindow form1;
        QObject::connect(&form1, &gc::MainWindow::closed, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        form1.show();
        status = app.exec();
    });
    return status == 0 ? 0 : status;
}
