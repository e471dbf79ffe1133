import { useEffect, useRef, useState } from 'react';
import { useSearchParams } from 'react-router';
import { Camera } from 'lucide-react';
import { errorMessage, publicAssetUrl, rejectRefusal } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { toast } from '@/core/lib/toast';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { profileApi, uploadedAvatar } from './api';
import BackupsLine from './BackupsLine';
import { EmailAddressCard } from './EmailAddressCard';
import { PasswordAndSessionsCard } from './PasswordAndSessionsCard';
import { TwoFactorCard } from './TwoFactorCard';

export default function ProfileView() {
  const { user, refreshProfile, patchLocalUser } = useAuth();
  const [form, setForm] = useState({ first_name: '', last_name: '', phone: '' });
  const [avatar, setAvatar] = useState<string | undefined>();
  const [failedAvatar, setFailedAvatar] = useState<string | undefined>();
  const [saving, setSaving] = useState(false);
  const [uploading, setUploading] = useState(false);
  const [confirmRemove, setConfirmRemove] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const [searchParams] = useSearchParams();
  const twoFactorRequired = searchParams.get('two_factor') === 'required';

  useEffect(() => {
    setForm({ first_name: user?.first_name ?? '', last_name: user?.last_name ?? '', phone: user?.phone ?? '' });
    setAvatar(publicAssetUrl(user?.profile_image ?? undefined) ?? publicAssetUrl(user?.avatar_url ?? undefined));
  }, [user]);

  const busy = saving || uploading;
  const showImage = avatar && failedAvatar !== avatar;

  const upload = async (file: File | undefined) => {
    if (!file) return;
    setUploading(true);
    try {
      const reply = rejectRefusal(await profileApi.uploadAvatar(file), 'Could not upload avatar');
      setAvatar(publicAssetUrl(uploadedAvatar(reply)));
      await refreshProfile();
      toast({ title: 'Avatar updated' });
    } catch (error) {
      toast({ title: 'Upload failed', description: errorMessage(error, 'Could not upload avatar'), variant: 'destructive' });
    } finally {
      setUploading(false);
      if (fileInput.current) fileInput.current.value = '';
    }
  };

  const removeAvatar = async () => {
    setConfirmRemove(false);
    setUploading(true);
    try {
      rejectRefusal(await profileApi.deleteAvatar(), 'Could not delete avatar');
      setAvatar(undefined);
      await refreshProfile();
      toast({ title: 'Avatar removed' });
    } catch (error) {
      toast({ title: 'Delete failed', description: errorMessage(error, 'Could not delete avatar'), variant: 'destructive' });
    } finally {
      setUploading(false);
    }
  };

  const save = async () => {
    setSaving(true);
    try {
      rejectRefusal(await profileApi.updateProfile(form), 'Could not save profile');
      patchLocalUser({ first_name: form.first_name, last_name: form.last_name, name: `${form.first_name} ${form.last_name}` });
      await refreshProfile();
      toast({ title: 'Profile saved' });
    } catch (error) {
      toast({ title: 'Save failed', description: errorMessage(error, 'Could not save profile'), variant: 'destructive' });
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">User Profile</h1>
        <p className="text-sm text-muted-foreground">Manage your personal information and avatar.</p>
      </div>
      {twoFactorRequired ? (
        <div role="alert" className="rounded-md border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm">
          Your business requires its owners to use two-factor sign-in. Set it up below to continue using the business.
        </div>
      ) : null}
      <div className="grid gap-6 lg:grid-cols-[20rem_1fr]">
        <Card>
          <CardHeader>
            <CardTitle>Avatar</CardTitle>
            <CardDescription>Your public profile image.</CardDescription>
          </CardHeader>
          <CardContent className="flex flex-col items-center gap-4">
            <div className="relative">
              <span className="flex h-28 w-28 items-center justify-center overflow-hidden rounded-full bg-primary/15 text-3xl font-semibold text-primary">
                {showImage ? (
                  <img
                    src={avatar}
                    alt="Your avatar"
                    className="h-full w-full object-cover"
                    onError={() => setFailedAvatar(avatar)}
                  />
                ) : (
                  (user?.first_name?.trim()?.[0] ?? '?').toUpperCase()
                )}
              </span>
              <Button
                size="icon"
                variant="secondary"
                className="absolute bottom-0 right-0 rounded-full"
                aria-label="Choose a new avatar"
                disabled={busy}
                onClick={() => fileInput.current?.click()}
              >
                <Camera className="h-4 w-4" aria-hidden="true" />
              </Button>
            </div>
            <input
              ref={fileInput}
              type="file"
              accept="image/*"
              className="hidden"
              aria-label="Avatar file"
              onChange={(e) => void upload(e.target.files?.[0])}
            />
            <div className="flex gap-2">
              <Button variant="outline" disabled={busy} onClick={() => fileInput.current?.click()}>
                Change
              </Button>
              <Button variant="outline" disabled={busy || !avatar} onClick={() => setConfirmRemove(true)}>
                Remove
              </Button>
            </div>
            <p className="text-xs text-muted-foreground">PNG/JPG up to 5 MB. Square images look best.</p>
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Profile Details</CardTitle>
            <CardDescription>Update your name &amp; contact info.</CardDescription>
          </CardHeader>
          <CardContent>
            <form
              className="grid gap-4 md:grid-cols-2"
              onSubmit={(e) => {
                e.preventDefault();
                void save();
              }}
            >
              <Field label="First Name" htmlFor="profile-first-name">
                <Input
                  id="profile-first-name"
                  value={form.first_name}
                  onChange={(e) => setForm({ ...form, first_name: e.target.value })}
                />
              </Field>
              <Field label="Last Name" htmlFor="profile-last-name">
                <Input
                  id="profile-last-name"
                  value={form.last_name}
                  onChange={(e) => setForm({ ...form, last_name: e.target.value })}
                />
              </Field>
              <Field label="Email (read-only)" htmlFor="profile-email">
                <Input id="profile-email" disabled value={user?.email ?? ''} />
              </Field>
              <Field label="Phone" htmlFor="profile-phone">
                <Input id="profile-phone" value={form.phone} onChange={(e) => setForm({ ...form, phone: e.target.value })} />
              </Field>
              <div className="flex gap-2 md:col-span-2">
                <Button type="submit" disabled={busy}>
                  {saving ? 'Saving...' : 'Save Changes'}
                </Button>
                <Button variant="outline" disabled={busy} onClick={() => void refreshProfile()}>
                  Reload
                </Button>
              </div>
            </form>
          </CardContent>
        </Card>
      </div>
      <TwoFactorCard />
      <EmailAddressCard />
      <PasswordAndSessionsCard />
      <BackupsLine />
      <ConfirmDialog
        open={confirmRemove}
        title="Remove current avatar?"
        text="Your profile goes back to showing your initial."
        confirmLabel="Remove"
        busyLabel="Removing..."
        onCancel={() => setConfirmRemove(false)}
        onConfirm={() => void removeAvatar()}
      />
    </div>
  );
}
