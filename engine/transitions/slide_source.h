// Where a slide thread takes its slides from when it is not alone: the monitors of
// one show draw from one source, so that they start on different slides and, in
// random order, share one no-repeat cycle; and a show that continues where the
// last one stopped hears of every slide that has been shown whole.
//
// Called on the slide threads, several at once: an implementation guards itself.
#pragma once

#include <cstdint>
#include <vector>

namespace pavonix {

class SlideSource {
 public:
  virtual ~SlideSource() = default;
  // The slide for monitor's next pass.  Raises when there is no slide to show.
  virtual int32_t NextPicture(int32_t monitor) = 0;
  // The slide for monitor's next pass, asked ahead: in the pause of the pass
  // under way, after its slide has been shown whole, so that the thread can
  // decode it before the pause ends.  PassBegins(monitor) follows once the
  // pass it was asked for begins (unless the show ends first).  A slide asked
  // for ahead counts as chosen at once, as one from NextPicture does; the
  // default is NextPicture itself.
  virtual int32_t NextPictureAhead(int32_t monitor) { return NextPicture(monitor); }
  // The pass whose slide NextPictureAhead gave begins: the slide of the pass
  // before has left the screen.
  virtual void PassBegins(int32_t monitor) { (void)monitor; }
  // The transition of slide on monitor has ended: the slide is on the screen whole.
  virtual void SlideShown(int32_t monitor, int32_t slide) = 0;
  // The effect of monitor's pass that NextPicture has just begun, one of enabled
  // (the package's enabled effects, in order; never empty).  Not positive (the
  // default): the slide thread draws from its own cycle of effects.  The modules
  // of one show that run in processes of their own agree on their effects here.
  virtual int32_t NextEffect(int32_t monitor, const std::vector<int32_t>& enabled) {
    (void)monitor;
    (void)enabled;
    return 0;
  }
};

}  // namespace pavonix
