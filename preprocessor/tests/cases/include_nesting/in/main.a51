$include(n1.inc)
end
