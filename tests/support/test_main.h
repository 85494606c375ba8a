#pragma once

#include "browser/scheme_handler.h"
#include "support/own_settings_home.h"

#include <QApplication>
#include <QtTest>

// A test main for tests that use the embedded browser: the custom scheme must
// be registered and OpenGL contexts shared before the application exists.
#define GC_WEB_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        const OwnSettingsHome settingsHome;                                                        \
        gc::registerScheme();                                                                      \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
