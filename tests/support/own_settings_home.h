#pragma once

#include <QFile>
#include <QTemporaryDir>

// File dialogs remember the last folder visited in the user's settings, so a
// test run that shows them gets settings of its own, made before the
// application exists: a folder typed by one run (/proc, say) never becomes
// where the next run's dialogs open.
class OwnSettingsHome {
public:
    OwnSettingsHome() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path())); }

private:
    QTemporaryDir m_home;
};
