#include "addresses/import_command.h"
#include "app/framework.h"
#include "app/french_locale.h"
#include "app/main_window.h"
#include "app/service_setting.h"
#include "browser/scheme_handler.h"
#include "preview/map_preview.h"
#include "preview/maps_layer.h"
#include "preview/preview_window.h"
#include "service/geocoder_service.h"

#include <QIcon>

int main(int argc, char **argv)
{
    // An import of address files runs with no window and no web engine.
    if (gc::addresses::isImportCommand(argc, argv)) {
        QCoreApplication core(argc, argv);
        core.setApplicationName(QString::fromLatin1(gc::kApplicationTitle));
        return gc::addresses::runImportCommand(core.arguments());
    }
    gc::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    gc::Application app(argc, argv);
    gc::installFrenchTranslations(app);
    app.setApplicationName(QString::fromLatin1(gc::kApplicationTitle));
    const QIcon icon(QStringLiteral(":/icons/geocollecteur.svg"));
    app.setWindowIcon(icon);
    // Closing the main window ends the program, even with the map open.
    app.setQuitOnLastWindowClosed(false);

    int status = 0;
    gc::runHandler([&] {
        gc::SchemeHandler *scheme = gc::SchemeHandler::forProfile();
        // The environment variable, when set, wins over the user's choice.
        gc::service::installGeocoder(scheme, gc::effectiveServiceSetting());
        gc::preview::installMapsLayer(scheme, gc::preview::mapsLayerOptions());

        gc::MainWindow form1;
        gc::preview::PreviewWindow form2;
        form2.setWindowIcon(icon);
        gc::preview::MapPreview preview(&form2);
        form1.setMapPreview(&preview);
        QObject::connect(&form1, &gc::MainWindow::closed, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        form1.show();
        status = app.exec();
    });
    return status;
}
