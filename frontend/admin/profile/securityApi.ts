// The signed-in user's own account security: two-factor sign-in, the password, open sessions.
import { http, requireSuccess, seg } from '@/core/api';
import { pick, pickArray } from '@/core/lib/reply';

export interface TwoFactorStatus {
  enabled: boolean;
  recoveryCodesLeft: number;
}

export interface TwoFactorSetup {
  secret: string;
  otpauthUri: string;
}

export interface OpenSession {
  id: string;
  createdAt: string;
  lastUsedAt: string;
  device: string;
  current: boolean;
}

const data = async (reply: Promise<unknown>, fallback: string) => requireSuccess(await reply, fallback);

export const securityApi = {
  twoFactor: async (signal?: AbortSignal): Promise<TwoFactorStatus> => {
    const reply = await data(http.request('/auth/two-factor', { signal }), 'Failed to load two-factor sign-in');
    return {
      enabled: pick<boolean>(reply, 'data.enabled') === true,
      recoveryCodesLeft: Number(pick(reply, 'data.recovery_codes_left') ?? 0),
    };
  },
  startTwoFactor: async (): Promise<TwoFactorSetup> => {
    const reply = await data(http.sendJson('POST', '/auth/two-factor/setup', {}), 'Failed to start the set-up');
    return { secret: String(pick(reply, 'data.secret') ?? ''), otpauthUri: String(pick(reply, 'data.otpauth_uri') ?? '') };
  },
  /** Returns the recovery codes, shown once. */
  enableTwoFactor: async (code: string): Promise<string[]> => {
    const reply = await data(http.sendJson('POST', '/auth/two-factor/enable', { code }), 'Failed to turn on two-factor sign-in');
    return pickArray<string>(reply, 'data.recovery_codes');
  },
  disableTwoFactor: async (code: string): Promise<void> => {
    await data(http.sendJson('POST', '/auth/two-factor/disable', { code }), 'Failed to turn off two-factor sign-in');
  },
  changePassword: async (currentPassword: string, password: string): Promise<void> => {
    await data(
      http.sendJson('POST', '/auth/change-password', { current_password: currentPassword, password }),
      'Failed to change the password',
    );
  },
  sessions: async (signal?: AbortSignal): Promise<OpenSession[]> => {
    const reply = await data(http.request('/auth/sessions', { signal }), 'Failed to load the sessions');
    return pickArray<Record<string, unknown>>(reply, 'data.sessions').map((s) => ({
      id: String(s.id ?? ''),
      createdAt: String(s.created_at ?? ''),
      lastUsedAt: String(s.last_used_at ?? ''),
      device: String(s.device ?? ''),
      current: s.current === true,
    }));
  },
  endSession: async (id: string): Promise<void> => {
    await data(http.request(`/auth/sessions/${seg(id)}`, { method: 'DELETE' }), 'Failed to sign the session out');
  },
  endOtherSessions: async (): Promise<number> => {
    const reply = await data(http.sendJson('POST', '/auth/sessions/end-others', {}), 'Failed to sign the other sessions out');
    return Number(pick(reply, 'data.ended') ?? 0);
  },
};
