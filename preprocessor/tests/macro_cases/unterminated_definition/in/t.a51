%DEFINE(M)(abc
