# A script function in Python: the moment of a force about a joint.
def Moment(force, arm):
    return force * arm
