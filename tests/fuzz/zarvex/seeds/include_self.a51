%SET(D,0)
$include(self.inc)
after
