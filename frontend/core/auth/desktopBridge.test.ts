import { afterEach, describe, expect, it, vi } from 'vitest';
import { DESKTOP_OAUTH_COMMANDS, DesktopSignInError, desktopGoogleToken, handshakeCode, hasDesktopBridge } from './desktopBridge';

afterEach(() => vi.unstubAllGlobals());

describe('desktop Google sign-in through the bridge', () => {
  it('tries the command names in order and takes the first answer with an id_token', async () => {
    const invoke = vi.fn(async (command: string) => {
      if (command === 'oauth_google_desktop') throw new Error('unknown command');
      if (command === 'oauth_google') return { ok: true };
      return { id_token: 'idt', profile_image: 'https://pic' };
    });
    vi.stubGlobal('window', { __VESSRA__: { invoke } });
    await expect(desktopGoogleToken(invoke)).resolves.toEqual({ id_token: 'idt', profile_image: 'https://pic' });
    expect(invoke.mock.calls.map(([command]) => command)).toEqual(DESKTOP_OAUTH_COMMANDS.slice(0, 3));
    expect(invoke.mock.calls[0]).toHaveLength(1); // no arguments
  });

  it('names the commands tried when none answers, and refuses an empty id_token', async () => {
    vi.stubGlobal('window', { __VESSRA__: {} });
    await expect(desktopGoogleToken(vi.fn().mockRejectedValue(new Error('Sign-in cancelled')))).rejects.toThrow(
      /oauth_google_desktop, oauth_google, oauth_google_pkce, plugin:oauth\|google.*id_token.*oauth_google_desktop: Sign-in cancelled$/,
    );
    await expect(desktopGoogleToken(vi.fn().mockResolvedValue({ id_token: '' }))).rejects.toThrow(
      'No id_token returned from desktop OAuth',
    );
    await expect(desktopGoogleToken(undefined)).rejects.toThrow(/invoke/);
  });

  it('keeps the technical detail for the diagnostics and gives the user a plain message', async () => {
    vi.stubGlobal('window', { __VESSRA__: {} });
    const cases: [string, string | null][] = [
      ['Google sign-in was cancelled', null],
      ['No code/state received: Google answered access_denied', 'Sign-in was cancelled in the browser.'],
      ['Timed out waiting for Google sign-in', 'The browser did not return to Vessra. Try again.'],
      ['No code/state received', 'The browser did not return to Vessra. Try again.'],
      ['Missing GOOGLE_CLIENT_ID', 'Google sign-in is not set up in this copy of Vessra.'],
      ['Connection refused', 'Google sign-in did not complete. Try again.'],
    ];
    for (const [failure, shown] of cases) {
      const invoke = vi.fn(async (command: string) => {
        throw new Error(command === 'oauth_google_desktop' ? failure : `Unknown command: ${command}`);
      });
      const caught = await desktopGoogleToken(invoke).catch((error: unknown) => error);
      expect(caught).toBeInstanceOf(DesktopSignInError);
      expect((caught as DesktopSignInError).userMessage).toBe(shown);
      expect((caught as Error).message).toContain(`oauth_google_desktop: ${failure}`);
    }
  });

  it('detects the bridge by its object or the user-agent marker in any case', () => {
    vi.stubGlobal('window', {});
    vi.stubGlobal('navigator', { userAgent: 'Mozilla/5.0 vessraDESKTOP/1.0' });
    expect(hasDesktopBridge()).toBe(true);
    vi.stubGlobal('navigator', { userAgent: 'Mozilla/5.0 Chrome/120' });
    expect(hasDesktopBridge()).toBe(false);
  });
});

describe('handshake links', () => {
  it.each([
    ['oruvo://auth?code=abc123', 'abc123'],
    ['vessra://sign-in?code=from-browser', 'from-browser'],
    ['oruvo://auth/callback?state=1&code=x%2Fy', 'x/y'],
    ['oruvo://auth', null],
    ['https://evil.test/?code=abc', null],
    [{ code: 'abc' }, null],
  ])('%j gives %j', (link, code) => {
    expect(handshakeCode(link)).toBe(code);
  });
});
