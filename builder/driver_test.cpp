// Tests of the driver's rules-file search: the places, in order, for the configuration
// directory the build may set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"

namespace {

TEST(RulesFilePlaces, InstallationDirectoryComesLast)
{
    using Places = std::vector<std::string>;
    struct Case {
        const char *arg0, *home, *sysconfdir;
        Places places;
    } cases[] = {
        // the default names the program's ../etc, which is searched once
        {"/opt/tc/bin/bodrin", "/home/u", "../etc",
         {"bodrin.mk", "/home/u/bodrin.mk", "/opt/tc/etc/bodrin.mk"}},
        {"/opt/tc/bin/bodrin", "/home/u/", "../etc/",
         {"bodrin.mk", "/home/u/bodrin.mk", "/opt/tc/etc/bodrin.mk"}},
        // a package's /etc after the program's ../etc
        {"/usr/bin/bodrin", "/root", "/etc",
         {"bodrin.mk", "/root/bodrin.mk", "/usr/etc/bodrin.mk", "/etc/bodrin.mk"}},
        {"/usr/bin/bodrin", nullptr, "/etc/",
         {"bodrin.mk", "/usr/etc/bodrin.mk", "/etc/bodrin.mk"}},
        {"/usr/bin/bodrin", "", "/etc", {"bodrin.mk", "/usr/etc/bodrin.mk", "/etc/bodrin.mk"}},
        // a relative directory is taken from the program's directory
        {"/opt/tc/bin/bodrin", nullptr, "../share/tc",
         {"bodrin.mk", "/opt/tc/etc/bodrin.mk", "/opt/tc/share/tc/bodrin.mk"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rules_file_places(c.arg0, c.home, c.sysconfdir), c.places)
            << c.arg0 << " " << c.sysconfdir;
}

} // namespace
