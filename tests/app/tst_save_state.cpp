// The save state's transitions, one row per event and flag state: what each
// event sets, clears and leaves alone, and when a change is announced.
#include "app/save_state.h"
#include "support/own_settings_home.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

using gc::SaveState;

namespace {

using Event = void (SaveState::*)();

// A flag state written as two letters: D for PoiListDirty, U for
// CoordinatesUnsaved, '-' for a flag that is clear.
struct Flags {
    bool poiListDirty;
    bool coordinatesUnsaved;
};

Flags flagsOf(const QString &text)
{
    return {text.at(0) == u'D', text.at(1) == u'U'};
}

Event eventNamed(const QString &name)
{
    const QHash<QString, Event> events{
        {QStringLiteral("window shown"), &SaveState::windowShown},
        {QStringLiteral("edited"), &SaveState::edited},
        {QStringLiteral("loaded"), &SaveState::loaded},
        {QStringLiteral("text saved"), &SaveState::textSaved},
        {QStringLiteral("GPX saved"), &SaveState::gpxSaved},
        {QStringLiteral("coordinates found"), &SaveState::coordinatesFound},
    };
    return events.value(name);
}

} // namespace

class TestSaveState : public QObject {
    Q_OBJECT

private slots:
    void freshStateIsSaved()
    {
        const SaveState state;
        QVERIFY(!state.PoiListDirty());
        QVERIFY(!state.CoordinatesUnsaved());
    }

    void transitions_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("after");
        const auto row = [](const char *before, const char *event, const char *after) {
            QTest::addRow("%s, %s", before, event)
                << QString::fromLatin1(before) << QString::fromLatin1(event)
                << QString::fromLatin1(after);
        };
        // Showing the window and loading a file clear both flags.
        for (const char *event : {"window shown", "loaded"}) {
            row("--", event, "--");
            row("D-", event, "--");
            row("-U", event, "--");
            row("DU", event, "--");
        }
        // An edit sets PoiListDirty alone.
        row("--", "edited", "D-");
        row("D-", "edited", "D-");
        row("-U", "edited", "DU");
        row("DU", "edited", "DU");
        // A delimited-text save clears PoiListDirty alone.
        row("--", "text saved", "--");
        row("D-", "text saved", "--");
        row("-U", "text saved", "-U");
        row("DU", "text saved", "-U");
        // A GPX save clears CoordinatesUnsaved alone.
        row("--", "GPX saved", "--");
        row("D-", "GPX saved", "D-");
        row("-U", "GPX saved", "--");
        row("DU", "GPX saved", "D-");
        // Coordinates from a run, or placed by hand, set CoordinatesUnsaved alone.
        row("--", "coordinates found", "-U");
        row("D-", "coordinates found", "DU");
        row("-U", "coordinates found", "-U");
        row("DU", "coordinates found", "DU");
    }

    // Each event leads from each state to the state the table gives, and
    // `changed` comes once when a flag changes, never when none does.
    void transitions()
    {
        QFETCH(QString, before);
        QFETCH(QString, event);
        QFETCH(QString, after);
        SaveState state;
        const Flags from = flagsOf(before);
        if (from.poiListDirty)
            state.edited();
        if (from.coordinatesUnsaved)
            state.coordinatesFound();
        QCOMPARE(state.PoiListDirty(), from.poiListDirty);
        QCOMPARE(state.CoordinatesUnsaved(), from.coordinatesUnsaved);

        QSignalSpy changed(&state, &SaveState::changed);
        const Event transition = eventNamed(event);
        QVERIFY(transition);
        (state.*transition)();

        const Flags to = flagsOf(after);
        QCOMPARE(state.PoiListDirty(), to.poiListDirty);
        QCOMPARE(state.CoordinatesUnsaved(), to.coordinatesUnsaved);
        QCOMPARE(changed.size(), before == after ? 0 : 1);
    }
};

int main(int argc, char **argv)
{
    const OwnSettingsHome settingsHome;
    QCoreApplication app(argc, argv);
    TestSaveState test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_save_state.moc"
