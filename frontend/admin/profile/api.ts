// The signed-in user's own profile and avatar.
import { http } from '@/core/api';
import { pick, pickObject } from '@/core/lib/reply';

export interface ProfileChanges {
  first_name?: string;
  last_name?: string;
  phone?: string;
  avatar?: File;
}

export const profileApi = {
  updateProfile: (changes: ProfileChanges) => {
    const form = new FormData();
    for (const key of ['first_name', 'last_name', 'phone'] as const) {
      const value = changes[key];
      if (value !== undefined) form.append(key, value);
    }
    if (changes.avatar) form.append('avatar', changes.avatar);
    return http.sendForm('PATCH', '/auth/profile', form);
  },
  uploadAvatar: (file: File) => {
    const form = new FormData();
    form.append('avatar', file);
    return http.sendForm('POST', '/auth/profile/avatar', form);
  },
  deleteAvatar: () => http.request('/auth/profile/avatar', { method: 'DELETE' }),
};

/** The new avatar's address in an upload reply. */
export function uploadedAvatar(reply: unknown): string | undefined {
  const result = pickObject(reply, 'message', 'data') ?? reply;
  const found = pick<string>(
    result,
    'avatar_url',
    'data.avatar_url',
    'user.avatar_url',
    'profile_image',
    'data.profile_image',
    'user.profile_image',
  );
  return typeof found === 'string' && found ? found : undefined;
}
