#pragma once

#include "browser/scheme_handler.h"
#include "support/own_settings_home.h"

#include <QApplication>

// The application of a test or benchmark that uses the embedded browser: a
// settings folder of its own, the custom scheme registered and OpenGL
// contexts shared, all before the application exists.
class WebApplication {
public:
    WebApplication(int &argc, char **argv)
        : m_app(prepared(argc), argv)
    {
    }

private:
    static int &prepared(int &argc)
    {
        gc::registerScheme();
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return argc;
    }

    const OwnSettingsHome m_settingsHome;
    QApplication m_app;
};
