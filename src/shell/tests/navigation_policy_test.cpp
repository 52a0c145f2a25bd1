#include "navigation_policy.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

TEST(NavigationPolicy, Verdicts) {
  using K = NavigationKind;
  using V = NavigationVerdict;
  struct Case {
    const char* uri;
    K kind;
    bool user;
    V verdict;
  };
  const Case cases[] = {
      {"quorvel://localhost/index.html", K::Navigation, false, V::Allow},
      {"quorvel://localhost/", K::Navigation, false, V::Allow},
      {"quorvel://localhost", K::Navigation, false, V::Allow},
      {"quorvel://localhost?x=1", K::Navigation, false, V::Allow},
      {"quorvel://localhost.evil.example/", K::Navigation, false, V::Refuse},
      {"quorvel://localhostx/", K::Navigation, false, V::Refuse},
      {"quorvel://other/", K::Navigation, false, V::Refuse},
      {"about:blank", K::Navigation, false, V::Allow},
      {"about:srcdoc", K::Navigation, false, V::Allow},
      {"blob:quorvel://localhost/1234", K::Navigation, false, V::Allow},
      {"https://example.com/", K::Navigation, true, V::OpenExternally},
      {"HTTPS://example.com/", K::Navigation, true, V::OpenExternally},
      {"https://example.com/", K::Navigation, false, V::Refuse},
      {"https://example.com/", K::NewWindow, true, V::OpenExternally},
      {"https://", K::NewWindow, true, V::Refuse},
      {"http://example.com/", K::Navigation, true, V::Refuse},
      {"http://localhost:1420/", K::Navigation, true, V::Refuse},
      {"file:///etc/passwd", K::Navigation, true, V::Refuse},
      {"javascript:alert(1)", K::Navigation, true, V::Refuse},
      {"quorvel://localhost/index.html", K::NewWindow, true, V::Refuse},
      {"about:blank", K::NewWindow, true, V::Refuse},
      {"", K::Navigation, true, V::Refuse},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_navigation(c.uri, c.kind, c.user), c.verdict) << c.uri;
  }
}

}  // namespace
}  // namespace quorvel::shell
