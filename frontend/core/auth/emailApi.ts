// Proving the account's e-mail address: the link after sign-up, and moving to a new address.
import { http, requireSuccess } from '@/core/api';
import { pick } from '@/core/lib/reply';

const noticeOf = (reply: unknown, fallback: string) => String(pick(reply, 'message.message', 'message') ?? fallback);

export interface Confirmation {
  purpose: 'verify' | 'change';
  email: string;
  notice: string;
}

export const emailApi = {
  confirm: async (token: string): Promise<Confirmation> => {
    const reply = requireSuccess(await http.sendJson('POST', '/auth/verify-email', { token }), 'The link could not be used');
    return {
      purpose: pick(reply, 'data.purpose') === 'change' ? 'change' : 'verify',
      email: String(pick(reply, 'data.email') ?? ''),
      notice: noticeOf(reply, 'Your e-mail address is confirmed.'),
    };
  },
  resend: async (): Promise<string> => {
    const reply = requireSuccess(await http.sendJson('POST', '/auth/verify-email/resend', {}), 'Could not send the link');
    return noticeOf(reply, 'We sent a new confirmation link.');
  },
  change: async (email: string, currentPassword: string): Promise<string> => {
    const reply = requireSuccess(
      await http.sendJson('POST', '/auth/change-email', { email, current_password: currentPassword }),
      'Could not change the e-mail address',
    );
    return noticeOf(reply, 'Open the link we sent to the new address to confirm it.');
  },
};
