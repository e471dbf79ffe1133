#pragma once
// SOCI as built by Debian announces Boost support, but we use none of it and Boost's
// headers are not a dependency: switch the Boost integration off before SOCI reads it.
#include <soci/soci-config.h>
#undef SOCI_HAVE_BOOST
#undef SOCI_HAVE_BOOST_DATE_TIME
#include <soci/soci.h>
