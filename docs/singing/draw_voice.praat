# A stretch of a sound file drawn as its frequencies over time, to 5 kHz, with its pitch in red:
#   praat --run draw_voice.praat voice.wav out.png "title" start_s end_s
form Voice picture
  sentence wav
  sentence png
  sentence title
  real t1
  real t2
endform
sound = Read from file: wav$
part = Extract part: t1, t2, "rectangular", 1, "no"
spec = To Spectrogram: 0.03, 5000, 0.002, 20, "Gaussian"
Erase all
Select outer viewport: 0, 10, 0, 4.2
Paint: 0, 0, 0, 5000, 100, "yes", 50, 6, 0, "yes"
selectObject: part
pitch = To Pitch: 0.005, 120, 1000
Red
Speckle size: 1.2
Speckle: 0, 0, 250, 550, "no"
Marks right every: 1, 50, "yes", "yes", "no"
Text right: "yes", "Pitch (Hz), red"
Black
Text top: "no", title$
Save as 300-dpi PNG file: png$
