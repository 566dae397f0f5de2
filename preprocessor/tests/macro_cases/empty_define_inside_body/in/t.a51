%DEFINE(O)(line1
%DEFINE(I)()rest)[%I]
[%O]
end
