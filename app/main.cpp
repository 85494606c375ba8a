#include "scheme_handler.h"
#include <QApplication>
int main(int argc, char **argv)
{
    gc::registerScheme();
    QApplication app(argc, argv);
    return 0;
}
