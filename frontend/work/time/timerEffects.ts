// The tracker's alert tone and system notification. Both are best-effort: a failure is ignored.

let audio: AudioContext | null = null;

export function playTone(): void {
  try {
    const Context = window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
    if (!Context) return;
    audio ??= new Context();
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    const t = audio.currentTime;
    oscillator.type = 'sine';
    oscillator.frequency.value = 880;
    gain.gain.setValueAtTime(0.0001, t);
    gain.gain.exponentialRampToValueAtTime(0.2, t + 0.01);
    gain.gain.exponentialRampToValueAtTime(0.0001, t + 1.2);
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(t);
    oscillator.stop(t + 1.2);
  } catch {
    // no audio output: the red frame still shows the alert
  }
}

export function notifyUser(body: string): void {
  try {
    if (typeof Notification === 'undefined') return;
    const show = () => new Notification('Time Tracker', { body });
    if (Notification.permission === 'granted') show();
    else if (Notification.permission === 'default')
      void Notification.requestPermission().then(
        (p) => (p === 'granted' ? show() : undefined),
        () => undefined,
      );
  } catch {
    // notifications refused or unavailable
  }
}
