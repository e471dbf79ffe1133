import { LegalPage, LegalSection } from './LegalPage';

export default function TermsView() {
  return (
    <LegalPage title="Terms of Use" updated="1 January 2027">
      <p>
        These terms apply to your use of Vessra, the business-management program for your clients, invoices, books, payroll and
        staff documents. By creating an account you accept them.
      </p>
      <LegalSection heading="Your account">
        <p>
          Keep your password and any authenticator codes to yourself. You are responsible for what is done with your account, and
          for the members you invite to a business and the roles you give them.
        </p>
      </LegalSection>
      <LegalSection heading="Your records">
        <p>
          The records you keep in Vessra are yours. Vessra calculates figures such as VAT, PAYE, UIF and SDL from the published
          tables and the data you enter; you remain responsible for the returns you file and the payments you make to the South
          African Revenue Service and the UIF. Check the figures before you file.
        </p>
      </LegalSection>
      <LegalSection heading="Acceptable use">
        <p>
          Do not use Vessra to break the law, to send mail people did not ask for, or to reach data that is not yours. Limits on
          mail, sign-ins and public links protect every user and may slow or refuse requests beyond them.
        </p>
      </LegalSection>
      <LegalSection heading="Availability and changes">
        <p>
          We work to keep Vessra correct and available, but we do not promise that it will never fail. Keep the backups the
          program offers. We may change these terms; the date above shows when they last changed.
        </p>
      </LegalSection>
    </LegalPage>
  );
}
