#pragma once

// Runs the program as a script would: no display in its environment (no
// DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM, so that a window or a
// web engine could not even start), settings and data of its own, and a
// browser process that leaves a mark when anything starts it.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

struct BatchResult {
    int exitCode = -1; // -1: it crashed or did not end
    QString standardOutput;
    QString standardError;
    QString said() const { return standardOutput + standardError; }
};

class BatchRun {
public:
    BatchRun()
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            m_environment.remove(QString::fromLatin1(name));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        m_environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        m_environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1800000000"));
        // Under AddressSanitizer, the web engine's library (linked, not
        // started) is known to trip its new/delete check.
        m_environment.insert(QStringLiteral("ASAN_OPTIONS"),
                             m_environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                 QStringLiteral(":new_delete_type_mismatch=0"));
        // The web engine starts its browser processes from this program.
        const QString engine = path(QStringLiteral("QtWebEngineProcess"));
        QFile script(engine);
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\ntouch '" + QFile::encodeName(engineMark()) + "'\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_environment.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"), engine);
    }

    // A path in the run's own folder.
    QString path(const QString &name) const { return m_folder.filePath(name); }
    QProcessEnvironment &environment() { return m_environment; }
    bool engineStarted() const { return QFile::exists(engineMark()); }

    // Starts the program with `arguments`, in the run's folder.
    void start(QProcess &program, const QStringList &arguments) const
    {
        program.setProcessEnvironment(m_environment);
        program.setWorkingDirectory(m_folder.path());
        program.start(QStringLiteral(GC_PROGRAM), arguments);
    }

    // Runs it to its end, the event loop turning meanwhile (a stand-in
    // service of the test answers from it).
    BatchResult run(const QStringList &arguments, int timeoutMs = 60000) const
    {
        QProcess program;
        start(program, arguments);
        return finish(program, timeoutMs);
    }

    static BatchResult finish(QProcess &program, int timeoutMs = 60000)
    {
        BatchResult result;
        if (!QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, timeoutMs)) {
            program.kill();
            program.waitForFinished();
            return result;
        }
        result.standardOutput = QString::fromUtf8(program.readAllStandardOutput());
        result.standardError = QString::fromUtf8(program.readAllStandardError());
        if (program.exitStatus() == QProcess::NormalExit)
            result.exitCode = program.exitCode();
        return result;
    }

private:
    QString engineMark() const { return path(QStringLiteral("engine-started")); }

    QTemporaryDir m_folder;
    QProcessEnvironment m_environment;
};
