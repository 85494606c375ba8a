#pragma once

#include "support/web_application.h"

#include <QApplication>
#include <QtTest>

// A test main for tests that use the embedded browser.
#define GC_WEB_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        const WebApplication app(argc, argv);                                                      \
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);                                     \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
