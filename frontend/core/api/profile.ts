import type { HttpClient } from './http';

export interface ProfileUpdate {
  first_name?: string;
  last_name?: string;
  phone?: string;
  avatar?: File | Blob | null;
}

/** The signed-in user's own profile. */
export function profileApi(http: HttpClient) {
  return {
    getProfile: () => http.request('/auth/profile'),
    updateProfile: (fields: ProfileUpdate) => {
      const form = new FormData();
      for (const key of ['first_name', 'last_name', 'phone'] as const) {
        const value = fields[key];
        if (value !== undefined && value !== null) form.append(key, value);
      }
      if (fields.avatar) form.append('avatar', fields.avatar);
      return http.sendForm('PATCH', '/auth/profile', form);
    },
    uploadAvatar: (avatar: File | Blob) => {
      const form = new FormData();
      form.append('avatar', avatar);
      return http.sendForm('POST', '/auth/profile/avatar', form);
    },
    deleteAvatar: () => http.request('/auth/profile/avatar', { method: 'DELETE' }),
  };
}
