import { LegalPage, LegalSection } from './LegalPage';

export default function PrivacyView() {
  return (
    <LegalPage title="Privacy Notice" updated="1 January 2027">
      <p>
        This notice says what personal information Vessra keeps, why, and what you can do about it, as the Protection of Personal
        Information Act (POPIA) requires.
      </p>
      <LegalSection heading="What is kept">
        <p>
          Your name, e-mail address, phone number and profile picture; the businesses you belong to and your role in each; and the
          records you enter for your business: clients, invoices, books, employees, payslips and HR documents. Employee records
          include identity and tax numbers, which only members allowed to read pay and HR records can see.
        </p>
      </LegalSection>
      <LegalSection heading="Where it is kept">
        <p>
          Your business data is kept by the Vessra service on the computer or server your business runs it on. Mail is sent from
          there. Vessra does not sell personal information or share it for advertising.
        </p>
      </LegalSection>
      <LegalSection heading="Why">
        <p>
          To sign you in, to run your business records, to calculate and file what the law requires of an employer and a VAT
          vendor, and to keep an audit trail of financial changes. Payroll records are kept for five years, as the law requires.
        </p>
      </LegalSection>
      <LegalSection heading="Your rights">
        <p>
          You may see and correct your own profile at any time, and ask the owner of a business to correct or remove what it holds
          about you, within what the law lets it remove. You may complain to the Information Regulator.
        </p>
      </LegalSection>
    </LegalPage>
  );
}
