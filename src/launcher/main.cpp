// Development launcher: starts the application in a Qt window of its own.

#include "app/bootstrap.h"

int main(int argc, char **argv)
{
    return quillora::runApplication(argc, argv);
}
