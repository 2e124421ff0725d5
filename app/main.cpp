/*
 * Runs the program with TAppConfig's defaults and returns RunVallumo's result as the exit code.
 */
#include "app/U_Application.h"

int main(int argc, char **argv)
{
    return RunVallumo(argc, argv);
}
