/*
 * Holds decide_navigation to a table of URIs, each with a navigation kind, a user flag and a
 * frame. Across the rows the app's own origin loads in place, frame documents load unless the
 * frame is known to be the main one, and https leaves for an external opener when the user flag is
 * set. The rows outside these cases expect a refusal.
 */
#include "shell/navigation_policy.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

TEST(NavigationPolicy, Verdicts) {
  using K = NavigationKind;
  using V = NavigationVerdict;
  using F = NavigationFrame;
  struct Case {
    const char* uri;
    // No NewWindow row is allowed in place: https with a host opens externally, and even the app's
    // own index page is refused.
    K kind;
    bool user;
    // Either gets the subframe's answer for about:srcdoc and the app's own blobs; Main turns both
    // into a refusal.
    F frame;
    V verdict;
  };
  const Case cases[] = {
      {"quorvel://localhost/index.html", K::Navigation, false, F::Either, V::Allow},
      {"quorvel://localhost/index.html", K::Navigation, false, F::Main, V::Allow},
      {"quorvel://localhost/", K::Navigation, false, F::Main, V::Allow},
      {"quorvel://localhost", K::Navigation, false, F::Main, V::Allow},
      {"quorvel://localhost?x=1", K::Navigation, false, F::Main, V::Allow},
      {"quorvel://localhost.evil.example/", K::Navigation, false, F::Either, V::Refuse},
      {"quorvel://localhostx/", K::Navigation, false, F::Sub, V::Refuse},
      {"quorvel://other/", K::Navigation, false, F::Either, V::Refuse},
      // Frame documents: in subframes only, and blobs only of the app's own origin.
      {"about:blank", K::Navigation, false, F::Sub, V::Allow},
      {"about:srcdoc", K::Navigation, false, F::Sub, V::Allow},
      {"about:srcdoc", K::Navigation, false, F::Either, V::Allow},
      {"data:text/html,<p>x</p>", K::Navigation, false, F::Sub, V::Allow},
      {"blob:quorvel://localhost/1234", K::Navigation, false, F::Sub, V::Allow},
      {"blob:quorvel://localhost/1234", K::Navigation, false, F::Either, V::Allow},
      {"about:blank", K::Navigation, false, F::Main, V::Refuse},
      {"about:srcdoc", K::Navigation, false, F::Main, V::Refuse},
      {"data:text/html,<p>x</p>", K::Navigation, true, F::Main, V::Refuse},
      {"blob:quorvel://localhost/1234", K::Navigation, true, F::Main, V::Refuse},
      {"blob:https://example.com/1234", K::Navigation, false, F::Sub, V::Refuse},
      {"blob:https://example.com/1234", K::Navigation, false, F::Either, V::Refuse},
      {"blob:quorvel://localhost.evil.example/1234", K::Navigation, false, F::Sub, V::Refuse},
      {"blob:null/1234", K::Navigation, false, F::Either, V::Refuse},
      {"about:blank", K::NewWindow, true, F::Either, V::Refuse},
      // Links out.
      {"https://example.com/", K::Navigation, true, F::Either, V::OpenExternally},
      {"HTTPS://example.com/", K::Navigation, true, F::Either, V::OpenExternally},
      {"https://example.com/", K::Navigation, true, F::Main, V::OpenExternally},
      {"https://example.com/", K::Navigation, false, F::Either, V::Refuse},
      {"https://example.com/", K::Navigation, false, F::Main, V::Refuse},
      {"https://example.com/", K::NewWindow, true, F::Either, V::OpenExternally},
      {"https://", K::NewWindow, true, F::Either, V::Refuse},
      {"http://example.com/", K::Navigation, true, F::Either, V::Refuse},
      {"http://localhost:1420/", K::Navigation, true, F::Either, V::Refuse},
      {"file:///etc/passwd", K::Navigation, true, F::Either, V::Refuse},
      {"javascript:alert(1)", K::Navigation, true, F::Either, V::Refuse},
      {"quorvel://localhost/index.html", K::NewWindow, true, F::Either, V::Refuse},
      {"", K::Navigation, true, F::Either, V::Refuse},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_navigation(c.uri, c.kind, c.user, c.frame), c.verdict)
        << c.uri << " frame " << static_cast<int>(c.frame);
  }
}

}  // namespace
}  // namespace quorvel::shell
