#include "platform/fake/FakeShell.h"
