// The PNG writer of the tests lives in tests/support; this name stays for the graphics tests.
#pragma once

#include "tests/support/png_writer.h"

namespace pngtest = qorvel::test::png;
