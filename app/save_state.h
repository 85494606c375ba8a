#pragma once

#include <QObject>

namespace gc {

// Whether the work in the table is saved: the user's edits as delimited text,
// the coordinates found as GPX. Both flags change only through the events
// below; the close guard and a load ask about what is not saved.
class SaveState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The user has edited the table since it was last loaded from, or saved
    // to, delimited text.
    bool PoiListDirty() const { return m_poiListDirty; }
    // The table holds coordinates found since the last GPX save or load.
    bool CoordinatesUnsaved() const { return m_coordinatesUnsaved; }

    // The main window shown: nothing is unsaved yet.
    void windowShown();
    // The user changed a cell's text.
    void edited();
    // A file loaded into the table: what it replaces no longer counts.
    void loaded();
    // The table saved as delimited text; the coordinates still await a GPX save.
    void textSaved();
    // The points saved (GPX, KML or GeoJSON); the edits still await a text save.
    void gpxSaved();
    // Coordinates that no GPX file holds yet came into the table: a run
    // wrote a pair it found or ended after its last row, or the user placed
    // a row's marker on the map.
    void coordinatesFound();

signals:
    // Either flag has changed.
    void changed();

private:
    void set(bool poiListDirty, bool coordinatesUnsaved);

    bool m_poiListDirty = false;
    bool m_coordinatesUnsaved = false;
};

} // namespace gc
