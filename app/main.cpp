#include "addresses/import_command.h"
#include "app/address_source_setting.h"
#include "app/built_in_services.h"
#include "app/framework.h"
#include "app/french_locale.h"
#include "app/main_window.h"
#include "app/remembered_mapping.h"
#include "app/service_setting.h"
#include "batch/batch_command.h"
#include "batch/batch_options.h"
#include "browser/scheme_handler.h"
#include "preview/map_preview.h"
#include "preview/maps_layer.h"
#include "preview/preview_window.h"
#include "service/geocoder_service.h"

#include <QIcon>
#include <QTimer>

#include <memory>

int main(int argc, char **argv)
{
    // An import of address files runs with no window and no web engine.
    if (gc::addresses::isImportCommand(argc, argv)) {
        QCoreApplication core(argc, argv);
        core.setApplicationName(QString::fromLatin1(gc::kApplicationTitle));
        return gc::addresses::runImportCommand(core.arguments());
    }
    // So does a batch (and the help): no display is needed, and no
    // browser process is started.
    if (gc::batch::isBatchCommand(argc, argv)) {
        QCoreApplication core(argc, argv);
        core.setApplicationName(QString::fromLatin1(gc::kApplicationTitle));
        gc::batch::BatchSettings settings;
        settings.serviceSetting = gc::effectiveServiceSetting();
        if (gc::serviceEnvironmentValue().isEmpty())
            settings.serviceProblem = gc::loadServiceChoice().problem;
        settings.rememberedMapping = &gc::rememberedMapping;
        settings.addressSource = gc::loadAddressSource();
        return gc::batch::runBatchCommand(core.arguments(), settings);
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
        // A stored choice that cannot be used as it is keeps the geocoding
        // offline, and the user is told once the window shows.
        const QString serviceWarning = gc::settleServiceChoice();
        gc::MainWindow form1;
        // The web engine takes a few hundred milliseconds to start: the main
        // window is drawn first, and the engine, the built-in services behind
        // its scheme and the map preview come right after, before any page
        // is asked for.
        std::unique_ptr<gc::preview::PreviewWindow> form2;
        std::unique_ptr<gc::preview::MapPreview> preview;
        QObject::connect(
            &form1, &gc::MainWindow::firstDrawn, &form1,
            [&] {
                gc::runHandler([&] {
                    // The environment variable, when set, wins over the user's choice.
                    gc::installBuiltInServices(gc::effectiveServiceSetting());
                    form2 = std::make_unique<gc::preview::PreviewWindow>();
                    form2->setWindowIcon(icon);
                    preview = std::make_unique<gc::preview::MapPreview>(form2.get());
                    form1.setMapPreview(preview.get());
                    form1.startEngine();
                });
            },
            Qt::QueuedConnection);
        QObject::connect(&form1, &gc::MainWindow::closed, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        form1.show();
        if (!serviceWarning.isEmpty()) {
            QTimer::singleShot(0, &form1, [serviceWarning] {
                gc::runHandler(
                    [&] { gc::MessageDlg(serviceWarning, gc::DialogKind::Warning, gc::ButtonOk); });
            });
        }
        status = app.exec();
    });
    return status;
}
