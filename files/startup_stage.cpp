// Start-up stages: a debug log line per stage.
#include "files/startup_stage.h"

#include <QDebug>

void startup_stage(char const* stage)
{
    qDebug().noquote() << "Start-up stage:" << stage;
}
