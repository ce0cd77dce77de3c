// The load checks of recorders, cameras and widgets on small models.
