/*
 * Holds the table of files that make up the list map, each path paired with its content type and
 * its bytes from the program's resources. The same page path constant keys the page in the table
 * and decides isListMapPage(), so the two cannot drift apart.
 */
#include "preview/list_map_page.h"

#include "preview/list_map_window.h"
#include "preview/preview_logging.h"
#include "service/resource_data.h"

namespace gc::preview {

namespace {

QByteArray readResource(const QString &name)
{
    return service::resourceData(name, lcPreview());
}

} // namespace

const QHash<QString, SchemeReply> &listMapFiles()
{
    // Built on the first call and kept until the program ends, so the resources are read once and
    // the returned reference stays valid.
    static const QHash<QString, SchemeReply> files = [] {
        QHash<QString, SchemeReply> f;
        // A second entry under the same path would replace the first without a word.
        const auto add = [&f](const char *path, const QByteArray &type, const char *resource) {
            f.insert(QLatin1String(path), {type, readResource(QLatin1String(resource))});
        };
        add(ListMapWindow::kPagePath, "text/html; charset=utf-8", ":/gc/preview/liste.html");
        add("/liste.js", "text/javascript; charset=utf-8", ":/gc/preview/liste.js");
        add("/liste_legende.js", "text/javascript; charset=utf-8", ":/gc/preview/liste_legende.js");
        add("/liste_grappes.js", "text/javascript; charset=utf-8", ":/gc/preview/liste_grappes.js");
        add("/liste_vue.js", "text/javascript; charset=utf-8", ":/gc/preview/liste_vue.js");
        add("/liste.css", "text/css", ":/gc/preview/liste.css");
        add("/markercluster/leaflet.markercluster.js", "text/javascript; charset=utf-8",
            ":/gc/markercluster/leaflet.markercluster.min.js");
        add("/markercluster/MarkerCluster.css", "text/css", ":/gc/markercluster/MarkerCluster.css");
        add("/markercluster/MarkerCluster.Default.css", "text/css",
            ":/gc/markercluster/MarkerCluster.Default.css");
        // Compiled into Qt's web channel library.
        add("/qwebchannel.js", "text/javascript; charset=utf-8", ":/qtwebchannel/qwebchannel.js");
        return f;
    }();
    return files;
}

bool isListMapPage(const QString &path)
{
    // An exact comparison: the scripts and styles in the table are served but do not count as the
    // page.
    return path == QLatin1String(ListMapWindow::kPagePath);
}

} // namespace gc::preview
