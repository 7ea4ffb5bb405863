# The package advection_diffusion: the compiled module _core re-exported whole. _core lists in
# its __all__ every name it defines (private ones too, such as those pickles name), and says that
# each of its classes, exceptions and functions belongs to this package.
from ._core import *  # noqa: F401,F403
from ._core import __doc__, __version__  # noqa: F401
